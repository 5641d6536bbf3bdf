#include "scene/OnlineAssembly.h"

#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "scene/UiKit.h"
#include "services/LoginFieldView.h"
#include "services/PlayerAdder.h"
#include "ui/AfterSplash.h"
#include "ui/ScoresPanel.h"

namespace velmora {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

const Color kPale{0.55f, 0.56f, 0.62f, 1};
constexpr int kLoginCharacters = 24;
constexpr const char* kLoginHint = "Tap to type a login";
constexpr const char* kLoginRules = "Up to 24 characters, none of / . # $ [ ]";

// The screen builders shared with the rest of the interface, under the names this file reads by.
GameObject* Box(GameObject* parent, const std::string& name, Vector2 position, Vector2 size,
                Vector2 anchor = ui::kCentre) {
  return ui::Node(parent, name, anchor, position, size);
}

engine::Button* CaptionButton(GameObject* parent, const std::string& name, Vector2 position,
                              const std::string& caption, Color tint, Vector2 size) {
  return ui::TextButton(parent, name, position, caption, tint, size, 56);
}

void BuildLoginForm(engine::Scene& scene, GameObject* canvas) {
  GameObject* layer = ui::Canvas(canvas, "LoginCanvas", 25);  // over the menus, under the messages

  GameObject* form = ui::Stretched(layer, "LoginForm");
  ui::Picture(form, "ui_white", ui::kDim);  // the board takes no taps while the form is up
  form->AddComponent<AfterSplash>();        // shown once the launch splash has gone
  GameObject* panel = Box(form, "LoginForm.Panel", {0, 80}, {900, 820});
  ui::Picture(panel, "ui_panel", {1, 1, 1, 1});
  ui::Words(Box(panel, "LoginForm.Title", {0, 300}, {820, 100}), "Choose a login", 68, ui::kInk);
  ui::Words(Box(panel, "LoginForm.Hint", {0, 200}, {820, 70}), "Your scores go under it", 40, kPale);

  GameObject* input = Box(panel, "LoginInput", {0, 60}, {760, 140});
  ui::Picture(input, "ui_white", {0.93f, 0.94f, 0.97f, 1});
  auto* field = input->AddComponent<engine::InputField>();
  field->characterLimit = kLoginCharacters;
  engine::Text* shown = ui::Words(ui::Stretched(input, "LoginInput.Text"), kLoginHint, 52, kPale);
  // The field shows the name as it will be stored, with a caret while typing, or the prompt.
  auto* view = input->AddComponent<LoginFieldView>();
  view->_field = field;
  view->_shown = shown;
  view->prompt = kLoginHint;
  view->promptColor = kPale;
  view->textColor = ui::kInk;
  // What a login may hold, said before anything is refused (a refused one is refused silently).
  ui::Words(Box(panel, "LoginForm.Rules", {0, -45}, {820, 60}), kLoginRules, 34, kPale);

  engine::Button* confirm = CaptionButton(panel, "LoginConfirm", {0, -170}, "OK", ui::kGo, {560, 140});
  engine::Button* later = CaptionButton(panel, "LoginLater", {0, -320}, "Later", ui::kCalm, {560, 120});

  auto* adder = form->AddComponent<PlayerAdder>();
  adder->inputField = field;
  if (GameObject* education = scene.FindIncludingInactive("Education")) adder->_education = education;
  confirm->onClick.AddSceneListener(engine::Action<>::Bind<&PlayerAdder::SetLogin>(adder));
  // Enter in the field is the OK button.
  field->onSubmit.AddSceneListener([confirmRef = engine::Ref<engine::Button>(confirm)](std::string) {
    if (engine::Button* b = confirmRef.Get()) b->Press();
  });
  later->onClick.AddSceneListener(engine::Action<>::Bind<&PlayerAdder::Later>(adder));
}

void BuildScores(engine::Scene& scene) {
  GameObject* menu = scene.FindIncludingInactive("MenuPanel");
  GameObject* main = scene.FindIncludingInactive("MainMenu");
  if (!menu || !main) {
    engine::Debug::LogError("Game scene: the score table needs the MenuPanel and its MainMenu");
    return;
  }
  engine::Button* open = CaptionButton(main, "ScoresButton", {0, -30}, "Scores", ui::kCalm, {512, 160});

  GameObject* panel = ui::Stretched(menu, "ScoresPanel");
  ui::Picture(panel, "ui_panel", ui::kBack);
  panel->SetActive(false);
  ui::Words(Box(panel, "ScoresPanel.Title", {0, -180}, {900, 120}, {0.5f, 1}), "Scores", 80, {1, 1, 1, 1});
  auto* scores = panel->AddComponent<ScoresPanel>();
  for (int i = 0; i <= ScoresPanel::TOP_ROWS; ++i) {
    // The last row sits apart: it is the player's own when below the top.
    const float y = -330 - 110.0f * static_cast<float>(i) - (i == ScoresPanel::TOP_ROWS ? 40.0f : 0.0f);
    GameObject* row = Box(panel, "ScoresPanel.Row" + std::to_string(i), {0, y}, {940, 100}, {0.5f, 1});
    scores->_rows.push_back(ui::Words(row, "", 34, {1, 1, 1, 1}, engine::TextAlign::Left));
    row->SetActive(false);
  }
  // Without a login, where the player's own row would be: how to get on the table.
  const float hintY = -330 - 110.0f * ScoresPanel::TOP_ROWS - 40.0f;
  scores->_loginHint = ui::Words(Box(panel, "ScoresPanel.LoginHint", {0, hintY}, {940, 150}, {0.5f, 1}), "",
                                 40, {1.0f, 0.82f, 0.25f, 1});
  scores->_loginHint->gameObject()->SetActive(false);
  scores->_status = ui::Words(Box(panel, "ScoresPanel.Status", {0, 0}, {940, 120}), "", 48, {1, 1, 1, 1});
  engine::Button* back = CaptionButton(panel, "ScoresCloseButton", {0, 160}, "Back", ui::kInk, {512, 160});
  back->gameObject()->GetComponent<engine::RectTransform>()->anchorMin = {0.5f, 0};
  back->gameObject()->GetComponent<engine::RectTransform>()->anchorMax = {0.5f, 0};

  // After "Later", the menu offers the login form again beside the score table.
  if (GameObject* form = scene.FindIncludingInactive("LoginForm")) {
    engine::Button* login = CaptionButton(main, "LoginButton", {165, -30}, "Log in", ui::kGo, {300, 160});
    auto* offer = main->AddComponent<LoginOffer>();
    offer->_form = form;
    offer->_loginButton = login->gameObject();
    offer->_scoresButton = open->gameObject();
    offer->_menu = menu;
    login->onClick.AddSceneListener(engine::Action<>::Bind<&LoginOffer::OpenForm>(offer));
  }

  engine::Ref<GameObject> mainRef(main), panelRef(panel);
  open->onClick.AddSceneListener([mainRef, panelRef] {
    if (GameObject* p = panelRef.Get()) p->SetActive(true);
    if (GameObject* m = mainRef.Get()) m->SetActive(false);
  });
  back->onClick.AddSceneListener([mainRef, panelRef] {
    if (GameObject* m = mainRef.Get()) m->SetActive(true);
    if (GameObject* p = panelRef.Get()) p->SetActive(false);
  });
}

}  // namespace

void AssembleOnline(engine::Scene& scene, GameObject* canvas) {
  if (!canvas) {
    engine::Debug::LogError("Game scene: the login form and the score table need the canvas");
    return;
  }
  BuildLoginForm(scene, canvas);
  BuildScores(scene);
}

}  // namespace velmora
