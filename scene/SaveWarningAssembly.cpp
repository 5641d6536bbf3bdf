/*
 * Builds the notice as a layer of its own stretched over the canvas, holding a red panel that is
 * hidden until it is needed. The SaveWarning component gets the panel and its text, and a press
 * anywhere on the panel calls its Dismiss.
 */
#include "scene/SaveWarningAssembly.h"

#include "engine/Action.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "ui/SaveWarning.h"

namespace velmora {

namespace {
// Above the popups and the message panel: the notice matters more than either.
constexpr int kSortingOrder = 40;
}  // namespace

void AssembleSaveWarning(engine::GameObject* canvas) {
  engine::GameObject* layer = canvas->CreateChild("SaveWarnings");
  layer->AddComponent<engine::RectTransform>()->Stretch();
  layer->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  // The component sits on the layer, not on the panel, so hiding the panel leaves its own object
  // active.
  auto* warning = layer->AddComponent<SaveWarning>();

  engine::GameObject* panel = layer->CreateChild("SaveWarning");
  auto* rect = panel->AddComponent<engine::RectTransform>();
  // Both anchors are the same point, so sizeDelta is the panel's full size: 1000 by 190, 86
  // percent of the way up the canvas.
  rect->anchorMin = {0.5f, 0.86f};
  rect->anchorMax = {0.5f, 0.86f};
  rect->sizeDelta = {1000, 190};
  auto* back = panel->AddComponent<engine::Image>();
  back->sprite = "ui_panel";
  back->color = {0.55f, 0.12f, 0.12f, 0.95f};
  auto* button = panel->AddComponent<engine::Button>();
  button->onClick.AddSceneListener(engine::Action<>::Bind<&SaveWarning::Dismiss>(warning));

  engine::GameObject* textObject = panel->CreateChild("SaveWarning.Text");
  auto* textRect = textObject->AddComponent<engine::RectTransform>();
  textRect->Stretch();
  textRect->sizeDelta = {-60, -30};  // a margin inside the panel
  auto* text = textObject->AddComponent<engine::Text>();
  text->fontSize = 40;
  text->color = {1, 1, 1, 1};

  panel->SetActive(false);
  warning->_panel = panel;
  warning->_text = text;
}

}  // namespace velmora
