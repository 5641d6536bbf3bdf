// Clicks on the menu and the shop in the window reach their buttons, however closely they follow each
// other: in the same frame as the click that opens the panel, or any frame after it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/sdl/SdlBackend.h"
#include "scene/Scenes.h"

namespace velmora::sdltest {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Point {
  int x = 0, y = 0;
};

void PushMouse(Uint32 type, Point p) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = p.x;
  e.button.y = p.y;
  SDL_PushEvent(&e);
}

void PushClick(Point p) {
  PushMouse(SDL_MOUSEBUTTONDOWN, p);
  PushMouse(SDL_MOUSEBUTTONUP, p);
}

class ShopClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-shop-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previousData_ = engine::Application::dataPath();
    engine::Application::SetDataPath(folder_);
    engine::Application::SetDevelopmentBuild(false);
    engine::SdlOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.spritesFolder = std::string(VELMORA_GENERATED_DIR) + "/sprites";
    options.fontFile = std::string(VELMORA_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf";
    options.vsync = false;
    options.audio = false;
    backend_ = std::make_unique<engine::SdlBackend>(options);
    ASSERT_TRUE(backend_->ok());
  }
  void TearDown() override {
    backend_.reset();
    engine::Application::SetDataPath(previousData_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // A returning player with coins, past the tutorial, the free race and the login form, on the board.
  void Launch() {
    engine::SceneManager::Clear();
    engine::PlayerPrefs::Use(engine::PreferencesStore::InMemory());
    engine::PlayerPrefs::SetString("login", "tester");
    engine::PlayerPrefs::SetInt("free_race_give_refs", 1);
    engine::PlayerPrefs::SetInt("TutorialComplete", 1);
    engine::PlayerPrefs::SetInt("money", 5000);
    RegisterScenes();  // a clear forgets them
    engine::SceneManager::LoadNow(0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < 600 && !Shown("MenuOpenButton"); ++i) backend_->StepFrame();
    ASSERT_TRUE(Shown("MenuOpenButton"));
    for (int i = 0; i < 300; ++i) backend_->StepFrame();  // the splash is gone and the board at rest
  }
  engine::GameObject* Find(const std::string& name) const {
    engine::Scene* scene = engine::SceneManager::Current();
    return scene ? scene->FindIncludingInactive(name) : nullptr;
  }
  bool Shown(const std::string& name) const {
    engine::GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  // The window point at the centre of an object's rect.
  Point At(const std::string& name) const {
    engine::GameObject* o = Find(name);
    EXPECT_TRUE(o) << name;
    if (!o) return {};
    const engine::Vector2 screen =
        engine::EventSystem::CanvasToScreen(engine::RectTransform::CanvasRectOf(o).Center());
    return {static_cast<int>(screen.x), engine::Screen::height() - static_cast<int>(screen.y)};
  }

  std::unique_ptr<engine::SdlBackend> backend_;
  std::string folder_;
  std::string previousData_;
};

// Menu, shop, the prisons tab, its next offer and Buy, clicked with 0 to 2 frames between clicks: every click
// reaches its button, so the purchase is made exactly once.
TEST_F(ShopClicks, EveryClickReachesItsButtonWhateverFrameItComesIn) {
  // Where the buttons are, learned by opening each panel once.
  Launch();
  const std::vector<std::string> names = {"MenuOpenButton", "ShopOpenButton", "PrisonTab", "PrisonShop.Next",
                                          "PrisonShop.Buy"};
  std::map<std::string, Point> at;
  for (const std::string& name : names) {
    ASSERT_TRUE(Shown(name)) << name;
    at[name] = At(name);
    PushClick(at[name]);
    backend_->StepFrame();
    backend_->StepFrame();
  }
  const int price = 5000 - engine::PlayerPrefs::GetInt("money");
  const int bought = engine::PlayerPrefs::GetInt("BottleAmount");
  ASSERT_GT(price, 0);
  ASSERT_GT(bought, 0);

  for (const int gap : {0, 1, 2}) {
    SCOPED_TRACE("frames between clicks: " + std::to_string(gap));
    Launch();
    for (const std::string& name : names) {
      PushClick(at[name]);
      for (int i = 0; i < gap; ++i) backend_->StepFrame();
    }
    // A slow frame: real time for several steps, all the clicks already waiting.
    backend_->Frame(4 * engine::Time::kFixedStep);
    for (int i = 0; i < 8; ++i) backend_->StepFrame();
    EXPECT_TRUE(Shown("PrisonShopContent"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("money"), 5000 - price);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("BottleAmount"), bought);
  }
}

}  // namespace
}  // namespace velmora::sdltest
