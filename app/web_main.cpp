// The game in the browser. The page (web/site/velmora.js) mounts the stored files, fetches settings.json,
// then calls main(); after that it drives everything: one velmora_frame per animation frame, the pointer,
// the keyboard and the text field go in through the exported functions below.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Settings.h"
#include "engine/Text.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/AdScreen.h"
#include "engine/web/WebBackend.h"
#include "scene/GameData.h"
#include "scene/HeadlessGame.h"
#include "scene/Scenes.h"
#include "scene/StartupCheck.h"
#include "services/AdsControl.h"

namespace {

// Where the page puts things in the file system.
constexpr const char* kAssets = "/assets";  // preloaded with the site: data files, fonts
constexpr const char* kData = "/data";      // kept in IndexedDB: prefs.sqlite, realtime.sqlite
constexpr const char* kPageSettings = "/page/settings.json";     // the settings.json beside the page
constexpr const char* kUrlSettings = "/page/url-settings.json";  // the page's URL parameters

std::unique_ptr<engine::WebBackend> backend;
std::string reply;  // the last string handed to the page

// Log lines go to the browser's console, errors as errors (the tests watch for them).
class ConsoleLogSink final : public engine::ILogSink {
 public:
  void Write(engine::LogLevel level, const std::string& text) override {
    const int kind = level == engine::LogLevel::Error ? 2 : level == engine::LogLevel::Warning ? 1 : 0;
    EM_ASM({ Module.velmoraLog($0, UTF8ToString($1)); }, kind, text.c_str());
  }
};
ConsoleLogSink consoleLog;

// The URL parameters as the third settings layer, under their environment names. A secret never comes
// from a URL: the database password and the document-database connection string are refused there. Nor
// does the database's address: the game shows the player's token to that server, so a link naming
// another one would hand the token over; it comes from the site's own settings.json.
engine::EnvLookup UrlParameters() {
  std::map<std::string, std::string> values;
  engine::Json root;
  std::string error;
  if (engine::LoadJsonFile(kUrlSettings, root, error) && root.is_object()) {
    for (const auto& [name, value] : root.items()) {
      if (!value.is_string()) continue;
      if (name == "databasePassword" || name == "documentDatabase") {
        engine::Debug::LogWarning("Settings: " + name + " is a secret and is never taken from the address");
        continue;
      }
      if (name == "databaseServer") {
        engine::Debug::LogWarning(
            "Settings: databaseServer receives the player's token and is never taken from the address; "
            "the site's settings.json names it");
        continue;
      }
      bool known = false;
      for (const std::string& n : engine::Settings::Names()) known = known || n == name;
      if (known) values[engine::Settings::EnvName(name)] = value.get<std::string>();
    }
  }
  return [values](const std::string& env) -> std::optional<std::string> {
    const auto it = values.find(env);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

void LoadSettings() {
  const std::string defaults = std::string(kAssets) + "/data/settings.json";
  engine::SettingsLoad load = engine::LoadSettings(defaults, kPageSettings, UrlParameters());
  for (const std::string& e : load.errors) engine::Debug::LogError("Settings: " + e);
  for (const std::string& w : load.warnings) engine::Debug::LogWarning("Settings: " + w);
  engine::Debug::Log("Settings: " + load.settings.Describe());
  engine::Settings::Use(std::move(load.settings));
}

const char* Reply(std::string text) {
  reply = std::move(text);
  return reply.c_str();
}

// A point of the viewport (y up) in the canvas's output pixels, y down, as JSON.
std::string PagePoint(engine::Vector2 screen) {
  const float x = backend->viewportX() + screen.x;
  const float y = backend->viewportY() + (backend->viewportHeight() - screen.y);
  return "[" + std::to_string(x) + "," + std::to_string(y) + "]";
}

}  // namespace

int main() {
  engine::Debug::AddSink(&consoleLog);
  setenv("VELMORA_ASSETS", kAssets, 1);
  engine::Application::SetDataPath(kData);
  // The store lives in the page's memory file system, which the page copies to IndexedDB after every
  // commit; a store that cannot be read (a damaged copy) is set aside and the game starts afresh.
  engine::PlayerPrefs::Use(engine::PreferencesStore::Open(std::string(kData) + "/prefs.sqlite"));
  LoadSettings();
  backend = std::make_unique<engine::WebBackend>();
  backend->LoadSpriteManifest(std::string(kAssets) + "/sprites/manifest.json");
  engine::AdScreen::SetInteractive(true);  // a test advertisement waits on screen for the player
  std::string dataError;
  if (velmora::CheckGameData(dataError)) {
    velmora::RegisterScenes();
  } else {
    engine::Debug::LogError("velmora: " + dataError);
    engine::SceneManager::Register(0, "DataError", [dataError](engine::Scene& scene) {
      velmora::BuildDataErrorScene(scene, dataError);
    });
  }
  engine::SceneManager::LoadNow(0);
  return 0;
}

extern "C" {

// One animation frame; the number of draw commands it left (velmora_commands).
EMSCRIPTEN_KEEPALIVE int velmora_frame(double elapsed, int width, int height, double pixelRatio) {
  if (!backend) return 0;
  if (!backend->Frame(elapsed, width, height, static_cast<float>(pixelRatio))) return -1;
  return backend->commandCount();
}
// Exactly one game step (tests and repeatable screenshots).
EMSCRIPTEN_KEEPALIVE int velmora_step(int width, int height, double pixelRatio) {
  if (!backend) return 0;
  if (!backend->StepFrame(width, height, static_cast<float>(pixelRatio))) return -1;
  return backend->commandCount();
}
EMSCRIPTEN_KEEPALIVE const float* velmora_commands() {
  return backend ? backend->commands().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int velmora_command_floats() {
  return engine::WebBackend::kDrawFloats;
}
EMSCRIPTEN_KEEPALIVE const char* velmora_string(int id) {
  return backend ? backend->StringOf(id).c_str() : "";
}
EMSCRIPTEN_KEEPALIVE void velmora_pointer(double x, double y, int down) {
  if (backend) backend->Pointer(static_cast<float>(x), static_cast<float>(y), down != 0);
}
EMSCRIPTEN_KEEPALIVE void velmora_back() {
  if (backend) backend->Back();
}
// The text field: its rect (x, y, w, h output pixels) while a game field has the focus.
EMSCRIPTEN_KEEPALIVE const char* velmora_focus() {
  if (!backend) return "";
  float r[4];
  backend->FocusRect(r);
  if (r[2] <= 0) return "";
  return Reply("[" + std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," +
               std::to_string(r[3]) + "]");
}
EMSCRIPTEN_KEEPALIVE const char* velmora_focused_text() {
  return backend ? backend->FocusedText().c_str() : "";
}
EMSCRIPTEN_KEEPALIVE void velmora_set_text(const char* text) {
  if (backend && text) backend->SetFocusedText(text);
}
EMSCRIPTEN_KEEPALIVE void velmora_end_edit() {
  if (backend) backend->EndFocusedEdit();
}
// Transactions the store has committed: the page copies the files to IndexedDB when this moves.
EMSCRIPTEN_KEEPALIVE double velmora_commits() {
  return static_cast<double>(engine::PlayerPrefs::Store().Commits());
}
// Why progress is not saved ("" while it is).
EMSCRIPTEN_KEEPALIVE const char* velmora_store_problem() {
  return engine::PlayerPrefs::Store().Problem().c_str();
}

// Where things are on the canvas, in output pixels: an interface object's centre (the page places its
// text field by it), the cells (for the browser tests), and a few numbers for the tests.
EMSCRIPTEN_KEEPALIVE const char* velmora_test_bottles() {
  std::string out = "[";
  std::string error;
  for (int i = 0; backend; ++i) {
    engine::Vector2 screen;
    if (!velmora::SimBottleScreenPoint(i, screen, error)) break;
    if (i > 0) out += ",";
    out += PagePoint(screen);
  }
  return Reply(out + "]");
}
// [x, y, width, height] of an active interface object, output pixels, y down; "null" when not shown.
EMSCRIPTEN_KEEPALIVE const char* velmora_object(const char* name) {
  engine::Scene* scene = engine::SceneManager::Current();
  if (!backend || !scene || !name) return "null";
  engine::GameObject* object = scene->Find(name);
  if (!object || !object->activeInHierarchy()) return "null";
  const engine::Rect r = engine::RectTransform::CanvasRectOf(object);
  const engine::Vector2 a = engine::EventSystem::CanvasToScreen({r.x, r.y});
  const engine::Vector2 b = engine::EventSystem::CanvasToScreen({r.x + r.width, r.y + r.height});
  const float x = backend->viewportX() + std::min(a.x, b.x);
  const float y = backend->viewportY() + (backend->viewportHeight() - std::max(a.y, b.y));
  return Reply("[" + std::to_string(x) + "," + std::to_string(y) + "," +
               std::to_string(std::fabs(b.x - a.x)) + "," + std::to_string(std::fabs(b.y - a.y)) + "]");
}
// The text an active interface object shows (its own label or its first child's); "" when none.
EMSCRIPTEN_KEEPALIVE const char* velmora_test_text(const char* name) {
  engine::Scene* scene = engine::SceneManager::Current();
  engine::GameObject* object = scene && name ? scene->Find(name) : nullptr;
  if (!object || !object->activeInHierarchy()) return "";
  if (const auto* text = object->GetComponent<engine::Text>()) return Reply(text->text);
  for (const auto& child : object->children()) {
    if (child->isDestroyed()) continue;
    if (const auto* label = child->GetComponent<engine::Text>()) return Reply(label->text);
  }
  return "";
}
EMSCRIPTEN_KEEPALIVE const char* velmora_test_state() {
  const std::string out =
      "{\"level\":" + std::to_string(engine::PlayerPrefs::GetInt("currentLVL", 1)) +
      ",\"coins\":" + std::to_string(engine::PlayerPrefs::GetInt("money", 0)) +
      ",\"steps\":" + std::to_string(backend ? backend->stepsRun() : 0) +
      ",\"login\":" + engine::Json(engine::PlayerPrefs::GetString("login")).dump() + ",\"adsType\":" +
      engine::Json(velmora::AdsControl::Instance() ? velmora::AdsControl::Instance()->adsType : "").dump() +
      "}";
  return Reply(out);
}

}  // extern "C"
