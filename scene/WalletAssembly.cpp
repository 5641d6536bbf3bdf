/*
 * Adds the objects that hold the player's wallet, the skin catalogues and the background, and
 * wraps the bottle template so that its cells get race art. AddWalletAndSkins loads the catalogues
 * once and returns them shared; DressBottle takes such a pointer and keeps it inside the template
 * it returns. When loading fails, both work on with an empty default catalogue instead of stopping
 * the scene.
 */
#include "scene/WalletAssembly.h"

#include <string>
#include <vector>

#include "core/Bottle.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/List.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/StringField.h"
#include "presentation/AssetLoader.h"
#include "presentation/BackgroundDraw.h"
#include "presentation/BottleDraw.h"
#include "presentation/DoorDraw.h"
#include "presentation/GameAssetsManager.h"
#include "progression/GameDataManager.h"
#include "progression/SaveLoadManager.h"

namespace velmora {

namespace {

constexpr int kBackgroundOrder = -1000;  // behind everything on the board
constexpr int kGateOrder = 90;           // over the prisoners of the tallest cell (6 slots)
constexpr float kGateSize = 5.0f;

// A catalogue's list of sprite names as the skin store keeps it.
engine::List<engine::StringField> Names(const std::vector<std::string>& names) {
  // Copies each plain string into the engine's own string type, keeping the order, so an index
  // into the catalogue still fits the list.
  return engine::List<engine::StringField>(names.begin(), names.end());
}

}  // namespace

std::shared_ptr<const Catalogues> AddWalletAndSkins(engine::Scene& scene, const BoardData& board) {
  auto catalogues = std::make_shared<Catalogues>();
  std::string error;
  if (!LoadCatalogues(DataFile("catalogues.json"), *catalogues, error)) {
    engine::Debug::LogError("Game scene: " + error + "; the board keeps the template art");
    // A failed load may have filled part of the object, so a fresh one replaces it and no
    // half-read catalogue is handed on.
    catalogues = std::make_shared<Catalogues>();
  }

  engine::GameObject* walletObject = scene.CreateObject("GameDataManager");
  auto* store = walletObject->AddComponent<SaveLoadManager>();
  // The store is created first because the manager is given a pointer to it here.
  walletObject->AddComponent<GameDataManager>()->_saveLoadmanager = store;

  auto* assets = scene.CreateObject("GameAssetsManager")->AddComponent<GameAssetsManager>();
  assets->_prisoners = catalogues->prisoners;
  assets->_prisons = catalogues->prisons;
  assets->_prisonerShop = catalogues->prisonerShop;
  assets->_coinSprite = catalogues->coinSprite;

  auto* loader = scene.CreateObject("AssetLoader")->AddComponent<AssetLoader>();
  loader->_elementColorSprites = Names(catalogues->elementColorSprites);
  loader->_elementNoColorSprites = Names(catalogues->elementNoColorSprites);
  loader->_bottlesSprites = Names(catalogues->bottlesSprites);
  loader->_doorSprites = Names(catalogues->doorSprites);
  loader->_backgroundSprites = Names(catalogues->backgroundSprites);

  // A world sprite covering the camera's view: screen images would be drawn over the board.
  engine::GameObject* background = scene.CreateObject("Background");
  background->transform().SetPosition({board.cameraPosition.x, board.cameraPosition.y, 0});
  auto* renderer = background->AddComponent<engine::SpriteRenderer>();
  const engine::Vector2 screen = engine::Canvas::referenceResolution;
  // cameraSize is half the height of the view. With a size of 10 and a 1080 x 1920 reference, the
  // sprite becomes 20 high and 11.25 wide.
  const float height = 2 * board.cameraSize;
  renderer->size = {height * screen.x / screen.y, height};
  renderer->sortingOrder = kBackgroundOrder;
  // Shows the first prison's background from the start; without a first model the renderer keeps
  // its default sprite. The prisons are used here after a failed load too, so a default Catalogues
  // must already hold them.
  if (const PrisonModel* first = catalogues->prisons->GetModel(0)) renderer->sprite = first->background;
  background->AddComponent<BackgroundDraw>()->_background = renderer;
  return catalogues;
}

// The catalogues must not be null, as they are read at once. The returned template also captures
// them, so they live as long as it does.
engine::Template DressBottle(engine::Template bottle, std::shared_ptr<const Catalogues> catalogues) {
  // The gates' names are made once here, not per cell.
  std::vector<std::string> gateNames;
  std::vector<engine::StringField> gateSprites;  // shared by every cell's gates
  gateNames.reserve(catalogues->gates.size());
  gateSprites.reserve(catalogues->gates.size());
  // Names and sprites are filled side by side, so one index serves both: race 2 has the name
  // "Gate.2" and the sprite gates[2].
  for (size_t race = 0; race < catalogues->gates.size(); ++race) {
    gateNames.push_back("Gate." + std::to_string(race));
    gateSprites.push_back(engine::StringField::Shared(catalogues->gates[race]));
  }
  return [bottle, catalogues, gateNames, gateSprites](engine::GameObject* parent) -> engine::GameObject* {
    // An empty template gives a null root, which is logged below and returned as null. A root
    // without a Bottle is returned as it was built.
    engine::GameObject* root = bottle ? bottle(parent) : nullptr;
    Bottle* cell = root ? root->GetComponentExact<Bottle>() : nullptr;
    if (!cell) {
      engine::Debug::LogError("Game scene: the bottle template built no Bottle; it is left undressed");
      return root;
    }
    root->AddComponent<BottleDraw>();
    if (engine::GameObject* door = root->FindChild("Door")) {
      door->AddComponent<DoorDraw>();
    } else {
      engine::Debug::LogError(
          "Game scene: the bottle template has no 'Door'; its door will not follow the race");
    }
    // One gate per race, indexed by race; all hidden until the cell is completed. They stand with the
    // closing effect, which is kept upright on both sides of the board.
    engine::GameObject* gateParent = cell->VFX ? cell->VFX.Get() : root;
    cell->_vfxGates.reserve(cell->_vfxGates.size() + gateNames.size());
    for (size_t race = 0; race < gateNames.size(); ++race) {
      engine::GameObject* gate = gateParent->CreateChild(gateNames[race].c_str());
      auto* sprite = gate->AddComponent<engine::SpriteRenderer>();
      sprite->sprite = gateSprites[race];
      sprite->size = {kGateSize, kGateSize};
      sprite->sortingOrder = kGateOrder;
      gate->SetActive(false);
      // Gates are appended, so a gate's index equals its race only if the template's own list
      // starts out empty.
      cell->_vfxGates.push_back(gate);
    }
    return root;
  };
}

}  // namespace velmora
