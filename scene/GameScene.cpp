/*
 * Builds the game's two scenes in code and registers them by index. The game scene starts from
 * three data files: the board and palette must load, while motion is optional. Objects are then
 * made in dependency order: camera, wallet and skins, level flow, audio, the board's parts, the
 * player and the canvas. Raw pointers to these are passed on to the assembly functions. Those
 * functions also look up one another's objects by name, so the order of the calls in the second
 * half matters as much as their arguments.
 */
#include <memory>
#include <string>

#include "core/BottleController.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/ElementSwitcher.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Settings.h"
#include "engine/SpriteRenderer.h"
#include "presentation/BoardCamera.h"
#include "presentation/MotionSettings.h"
#include "presentation/PathMaker.h"
#include "progression/GameLVLLoad.h"
#include "progression/LevelManager.h"
#include "progression/PlayerStat.h"
#include "scene/AdsAssembly.h"
#include "scene/BoardTemplates.h"
#include "scene/GameData.h"
#include "scene/HintAssembly.h"
#include "scene/HudAssembly.h"
#include "scene/MoveAssembly.h"
#include "scene/OnlineAssembly.h"
#include "scene/SaveWarningAssembly.h"
#include "scene/Scenes.h"
#include "scene/ServicesAssembly.h"
#include "scene/ShopAssembly.h"
#include "scene/TutorialAssembly.h"
#include "scene/WalletAssembly.h"
#include "services/OnlineDataCore.h"
#include "ui/AudioController.h"
#include "ui/Constants.h"
#include "ui/SundDisabler.h"
#include "ui/VibrateControl.h"

namespace velmora {

namespace {

// Both anchors are the same point, so sizeDelta is the button's real size and the anchor is a
// fraction of the canvas: {0.1, 0.95} sits a tenth of the way across, near the top. The Image
// comes back through the reference and overwrites the caller's pointer, so store it before making
// the next button.
engine::GameObject* MakeButton(engine::Scene& scene, engine::GameObject* canvas, const std::string& name,
                               engine::Vector2 anchor, engine::Image*& image) {
  engine::GameObject* object = scene.CreateObject(name, canvas);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->anchorMin = anchor;
  rect->anchorMax = anchor;
  rect->sizeDelta = {140, 140};
  image = object->AddComponent<engine::Image>();
  object->AddComponent<engine::Button>();
  return object;
}

}  // namespace

void BuildLoaderScene(engine::Scene& scene) {
  scene.CreateObject("Loader")->AddComponent<GameLVLLoad>();
}

// Returns false with nothing added to the scene when the board or palette fails to load. After
// that point there is no failure exit, and the assembly functions report their own problems.
bool BuildGameScene(engine::Scene& scene) {
  // Read once per launch, before any service that names the game to the outside is made.
  if (!engine::Settings::Installed()) engine::Settings::LoadAtStart(DataFile("settings.json"));
  std::string error;
  auto board = std::make_shared<BoardData>();
  std::vector<PaletteEntry> palette;
  // The palette is not read once the board has failed, so the error names the first failure.
  if (!LoadBoardData(DataFile("board.json"), *board, error) ||
      !LoadPalette(DataFile("palette.json"), palette, error)) {
    engine::Debug::LogError("Game scene: " + error);
    return false;
  }
  // Stays null when the motion file fails, and the bottle templates are then given the null
  // pointer. Clips are registered after a successful load.
  std::shared_ptr<MotionSettings> motion;
  {
    auto loaded = std::make_shared<MotionSettings>();
    if (LoadMotionSettings(DataFile("motion.json"), *loaded, error)) {
      loaded->RegisterClips();
      motion = loaded;
    } else {
      engine::Debug::LogError("Game scene: " + error + "; motion keeps its defaults");
    }
  }
  // Exposed before the win source and the sound button, which both work through this mixer
  // parameter, are made.
  engine::AudioMixer::Main().ExposeParameter(Constants::MIXER_SOUNDS_PARAMETER, Constants::SOUND_ON_LEVEL);

  engine::GameObject* cameraObject = scene.CreateObject("Main Camera");
  cameraObject->transform().SetPosition(board->cameraPosition);
  cameraObject->AddComponent<engine::Camera>()->orthographicSize = board->cameraSize;

  // The wallet loads before the first board is laid out, so it is drawn in the stored race.
  std::shared_ptr<const Catalogues> catalogues = AddWalletAndSkins(scene, *board);

  // Level flow first, so it has started before the player asks it for the first level.
  engine::GameObject* managers = scene.CreateObject("GameManagers");
  managers->AddComponent<LevelManager>();
  managers->AddComponent<OnlineDataCore>();

  engine::GameObject* audioObject = scene.CreateObject("AudioController");
  auto* winSource = audioObject->AddComponent<engine::AudioSource>();
  winSource->outputParameter = Constants::MIXER_SOUNDS_PARAMETER;
  auto* audio = audioObject->AddComponent<AudioController>();
  audio->_audioSource = winSource;
  audio->_winAudioClip = "win";

  auto* colors = scene.CreateObject("ColorGenerator")->AddComponent<ColorGenerator>();
  const std::vector<engine::Color> paletteColors = PaletteColors(palette);
  colors->_colors = engine::List<engine::Color>(paletteColors.begin(), paletteColors.end());
  auto* controller = scene.CreateObject("BottleController")->AddComponent<BottleController>();

  // An empty object whose position is the board's anchor; the factory takes it as its start
  // position.
  engine::GameObject* anchor = scene.CreateObject("Board");
  anchor->transform().SetPosition(board->anchor);
  BoardTemplates templates{board, motion};
  auto* factory = scene.CreateObject("BottleFactory")->AddComponent<BottleFactory>();
  // The template is dressed from the catalogues returned with the wallet, so that step has to come
  // earlier. The shop is given the same catalogues.
  factory->_spawnPrefab = DressBottle(templates.Bottle(scene), catalogues);
  factory->_startPosition = anchor;
  factory->_bottleController = controller;

  auto* fit = scene.CreateObject("BoardCamera")->AddComponent<BoardCamera>();
  fit->_factory = factory;
  fit->_camera = cameraObject->GetComponent<engine::Camera>();
  // Nothing in this function makes the background directly, so its absence is tolerated and the
  // field keeps its default.
  if (engine::GameObject* background = scene.Find("Background")) {
    fit->_background = background->GetComponent<engine::SpriteRenderer>();
  }
  // With BoardData's defaults, a cell 17.5 high centred at 5.75 spans -3 to 14.5 from its origin,
  // so the origin alone would not describe what the camera has to fit.
  fit->cellSize = board->cellSize;
  fit->cellCentre = board->cellCentre;

  // PathMaker shares the move engine's object and is already on it when ElementSwitcher is added.
  engine::GameObject* switcher = scene.CreateObject("ElementSwitcher");
  switcher->AddComponent<PathMaker>();
  auto* moveEngine = switcher->AddComponent<ElementSwitcher>();

  auto* player = scene.CreateObject("PlayerStat")->AddComponent<PlayerStat>();

  engine::GameObject* canvas = scene.CreateObject("HUD");
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>();
  // Moves come before the HUD, which looks for the restart button, the extra-cell component and
  // the booster amounts and silently skips those it does not find. The HUD's step label must also
  // listen to the move engine after the step has been counted.
  AssembleAds(scene, canvas);
  AssembleMoves(scene, canvas, moveEngine, factory, player);
  // Reused for both buttons below; each component takes its copy before the next MakeButton call.
  engine::Image* image = nullptr;
  engine::GameObject* soundButton = MakeButton(scene, canvas, "SoundButton", {0.1f, 0.95f}, image);
  auto* sound = soundButton->AddComponent<SundDisabler>();
  sound->audioMixer = &engine::AudioMixer::Main();
  sound->image = image;
  sound->onSprite = "icon_sound_on";
  sound->offSprite = "icon_sound_off";
  soundButton->GetComponent<engine::Button>()->onClick.AddSceneListener(
      engine::Action<>::Bind<&SundDisabler::SetVolume>(sound));
  engine::GameObject* vibrationButton = MakeButton(scene, canvas, "VibrationButton", {0.25f, 0.95f}, image);
  auto* vibration = vibrationButton->AddComponent<VibrateControl>();
  vibration->image = image;
  vibration->onSprite = "icon_vibrate_on";
  vibration->offSprite = "icon_vibrate_off";
  vibrationButton->GetComponent<engine::Button>()->onClick.AddSceneListener(
      engine::Action<>::Bind<&VibrateControl::ToggleVibrate>(vibration));
  AssembleHud(scene, canvas, controller, moveEngine, player);
  AssembleSaveWarning(canvas);
  // Spaces out the five bottom buttons by name, the menu button among them, so it follows both the
  // moves and the HUD.
  AssembleHint(scene, canvas);
  AssembleOnline(scene, canvas);
  AssembleShop(scene, canvas, catalogues);
  AssembleTutorial(scene, canvas, moveEngine);
  AssembleServices(scene, canvas);
  // Last, because it collects the shop and score screens by name and passes over a missing one
  // without a message.
  AssembleMenuScreens(scene);
  return true;
}

// The indices are what callers load by: a start loads 0, the loader. The Game lambda drops
// BuildGameScene's result, so a failed build shows in the log rather than to the caller.
void RegisterScenes() {
  engine::SceneManager::Register(0, "Loader", [](engine::Scene& scene) { BuildLoaderScene(scene); });
  engine::SceneManager::Register(1, "Game", [](engine::Scene& scene) { BuildGameScene(scene); });
}

}  // namespace velmora
