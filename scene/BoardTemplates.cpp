#include "scene/BoardTemplates.h"

#include "core/Bottle.h"
#include "core/Element.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider2D.h"
#include "engine/ClipAnimation.h"
#include "engine/GameObject.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "presentation/BottleMovement.h"
#include "presentation/CellHighlight.h"
#include "presentation/ColorSymbol.h"
#include "presentation/ElementDraw.h"
#include "presentation/ElementsMovement.h"
#include "scene/MoveAssembly.h"

namespace velmora {

namespace {

engine::SpriteRenderer* AddSprite(engine::GameObject* object, const std::string& sprite,
                                  engine::Vector2 size) {
  auto* renderer = object->AddComponent<engine::SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->size = size;
  return renderer;
}

const engine::Color kCoverTint{0.22f, 0.22f, 0.26f, 1};

}  // namespace

engine::Template BoardTemplates::Prisoner(engine::Scene& scene) const {
  auto data = board;
  auto settings = motion;
  return [&scene, data, settings](engine::GameObject* parent) {
    engine::GameObject* root = scene.CreateObject("Prisoner", parent);
    const engine::Vector2 size = data->prisonerSize;
    ElementDraw* draw = root->AddComponent<ElementDraw>();
    draw->_NoColorSprite = AddSprite(root->CreateChild("Body"), data->bodySprite, size);
    draw->_ColorSprite = AddSprite(root->CreateChild("Clothes"), data->clothesSprite, size);
    // Skins may lay a texture over the clothes; the plain skin has none.
    draw->_specialTexture = AddSprite(root->CreateChild("Special"), "", size);
    engine::GameObject* cover = root->CreateChild("Cover");
    draw->_hideSprite = cover;
    draw->_hideNoColorSprite = AddSprite(cover->CreateChild("CoverBody"), data->coverBodySprite, size);
    draw->_hideColorSprite = AddSprite(cover->CreateChild("CoverClothes"), data->coverClothesSprite, size);
    // The cover wears the race's own shapes; a dark tint turns them into a silhouette that hides the colour.
    draw->_hideNoColorSprite->color = kCoverTint;
    draw->_hideColorSprite->color = kCoverTint;
    // What reads without colour: the question mark on a hidden prisoner's hood, and the colour's symbol
    // on the uniform when the colour-blind help is on.
    engine::GameObject* mark = cover->CreateChild("Mark");
    mark->transform().SetLocalPosition({0, size.y * 0.2f, 0});
    auto* symbols = root->AddComponent<ColorSymbol>();
    symbols->_draw = draw;
    draw->symbols = symbols;
    symbols->_mark = AddSprite(mark, "symbol_hidden", {size.x * 0.55f, size.x * 0.55f});
    symbols->_symbolPosition = {0, -size.y * 0.2f, 0};
    symbols->_symbolSize = {size.x * 0.5f, size.x * 0.5f};
    cover->SetActive(false);
    auto* mask = root->AddComponent<engine::SpriteMask>();
    mask->sprite = data->bodySprite;
    mask->size = size;
    draw->_spriteMask = mask;
    draw->animation = root->AddComponent<engine::ClipAnimation>();
    auto* audio = root->AddComponent<engine::AudioSource>();
    audio->clip = "land";
    audio->outputParameter = "Sounds";
    draw->audioSource = audio;
    if (settings) settings->Apply(*draw);
    return root;
  };
}

engine::Template BoardTemplates::Slot(engine::Scene& scene) const {
  // Converted once, so every slot's copy shares one pool of prisoners.
  engine::PooledTemplate prisoner = Prisoner(scene);
  auto settings = motion;
  return [&scene, prisoner, settings](engine::GameObject* parent) {
    engine::GameObject* root = scene.CreateObject("Element", parent);
    ElementsMovement* movement = root->AddComponent<ElementsMovement>();
    if (settings) settings->Apply(*movement);
    root->AddComponent<Element>()->_prefabToSpawn = prisoner;
    return root;
  };
}

engine::Template BoardTemplates::Bottle(engine::Scene& scene) const {
  engine::PooledTemplate slot = Slot(scene);
  auto data = board;
  auto settings = motion;
  return [&scene, slot, data, settings](engine::GameObject* parent) {
    engine::GameObject* root = scene.CreateObject("Bottle", parent);
    AddSprite(root, data->cellSprite, data->cellSize);
    // The light of a selected cell, half a unit beyond its outline on every side.
    auto* highlight = root->AddComponent<CellHighlight>();
    highlight->_glowPosition = {data->cellCentre.x, data->cellCentre.y, 0};
    highlight->_glowSize = {data->cellSize.x + 1, data->cellSize.y + 1};
    auto* collider = root->AddComponent<engine::BoxCollider2D>();
    collider->size = data->colliderSize;
    collider->offset = data->colliderOffset;
    auto* audio = root->AddComponent<engine::AudioSource>();
    audio->clip = "select";
    audio->outputParameter = "Sounds";

    engine::GameObject* start = root->CreateChild("StartSpawnPosition");
    start->transform().SetLocalPosition(data->startSpawnPosition);
    engine::GameObject* door = root->CreateChild("Door");
    door->transform().SetLocalPosition(data->doorPosition);
    AddSprite(door, data->doorSprite, {data->cellSize.x, 0.7f});
    root->CreateChild("OutPoint")->transform().SetLocalPosition(data->outPoint);
    // The closing effect starts hidden: an active one would count its bottle at once.
    // The left-hand placement of the effect is a fixed offset from its parent, so the parent sits that
    // far from the cell's middle and both sides show the effect centred on the cell. Turned against
    // the right-hand cell's quarter turn, the effect stands upright; left-hand cells are set upright
    // when it shows. The pair stands on the middle of the drawn cell, which is off the cell's origin.
    engine::GameObject* vfxAnchor = root->CreateChild("VFXAnchor");
    vfxAnchor->transform().SetLocalPosition({4.33f + data->cellCentre.x, -5.18f + data->cellCentre.y, 0});
    engine::GameObject* vfx = vfxAnchor->CreateChild("VFX");
    vfx->transform().SetLocalPosition({-4.33f, 5.18f, 0});
    vfx->transform().SetLocalRotation(engine::Quaternion::AngleZ(-90));
    vfx->SetActive(false);
    AddFillEffect(scene, vfx);

    BottleMovement* movement = root->AddComponent<BottleMovement>();
    movement->_door = door;
    movement->_refusalAudio = audio;
    movement->_refusalClip = "refuse";
    movement->RightOpenQuaternion = engine::Quaternion::AngleZ(data->doorOpenRightDegrees);
    movement->LeftOpenQuaternion = engine::Quaternion::AngleZ(data->doorOpenLeftDegrees);
    if (settings) settings->Apply(*movement);

    velmora::Bottle* bottle = root->AddComponent<velmora::Bottle>();
    bottle->bottleMovement = movement;
    bottle->_spawnElement = slot;
    bottle->_startSpawnPosition = start;
    bottle->audioSource = audio;
    bottle->VFX = vfx;
    bottle->_gap = data->gap;
    return root;
  };
}

}  // namespace velmora
