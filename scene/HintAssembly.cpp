#include "scene/HintAssembly.h"

#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "scene/ScreenLayout.h"
#include "scene/UiKit.h"
#include "ui/HintControl.h"

namespace velmora {

void AssembleHint(engine::Scene& scene, engine::GameObject* canvas) {
  auto* hint = scene.CreateObject("HintControl")->AddComponent<HintControl>();

  engine::GameObject* button = scene.CreateObject("HintButton", canvas);
  auto* rect = button->AddComponent<engine::RectTransform>();
  rect->sizeDelta = {170, 170};
  auto* disc = button->AddComponent<engine::Image>();
  disc->sprite = "ui_button_round";
  disc->color = engine::Color(0.93f, 0.74f, 0.16f, 1);
  button->AddComponent<engine::Button>()->onClick.AddSceneListener(
      engine::Action<>::Bind<&HintControl::ShowHint>(hint));
  engine::GameObject* label = scene.CreateObject("HintButton.Label", button);
  label->AddComponent<engine::RectTransform>()->sizeDelta = {170, 170};
  auto* text = label->AddComponent<engine::Text>();
  text->text = "Hint";
  text->fontSize = 46;
  text->color = engine::Color(0.18f, 0.12f, 0.05f, 1);

  // Five across the bar: undo, extra cell, hint, menu, restart. A button the bar lacks keeps its slot.
  const char* order[] = {"BackButton", "ExtraBottleButton", "HintButton", "MenuOpenButton", "RestartButton"};
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* object = scene.Find(order[i]);
    auto* r = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!r) continue;
    const float x = 0.1f + 0.2f * static_cast<float>(i);
    r->anchorMin = r->anchorMax = {x, BOTTOM_BUTTON_ANCHOR_Y};
  }

  // While the board is lost: a notice on the bottom bar's top edge, low enough to stay clear of the
  // lowest cells, and a glow behind each way out of it. Neither takes a tap.
  engine::GameObject* notice =
      ui::Node(canvas, "StuckNotice", {0.5f, 0}, {0, BANNER_HEIGHT + 240 + 46}, {1000, 84});
  ui::Picture(notice, "ui_panel", engine::Color(0.10f, 0.10f, 0.16f, 0.9f), false);
  hint->_stuckText = ui::Words(ui::Stretched(notice, "StuckNotice.Text"), "", 36);
  hint->_stuckNotice = notice;
  notice->SetActive(false);
  engine::GameObject* behind = ui::Canvas(canvas, "StuckMarks", -1);  // under the buttons, over the bar
  for (const char* name : {"BackButton", "ExtraBottleButton", "RestartButton"}) {
    engine::GameObject* object = scene.Find(name);
    auto* r = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!r) continue;
    engine::GameObject* mark =
        ui::Node(behind, std::string(name) + ".StuckMark", r->anchorMin, r->anchoredPosition, {260, 260});
    hint->_stuckMarks.emplace_back(
        ui::Picture(mark, "vfx_burst", engine::Color(1.0f, 0.86f, 0.25f, 0.9f), false));
    mark->SetActive(false);
  }
}

}  // namespace velmora
