/*
 * Applies one sorting order to the canvas of both booster labels, 0 on enable and 2 on disable.
 */
#include "boosters/MenuEnable.h"

#include <string>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Text.h"

namespace velmora {

void MenuEnable::SetOrder(int order) {
  for (engine::Text* label : {backTurnAmountText.Get(), bottleAmountText.Get()}) {
    // An unset label is skipped, so the other one still gets its order.
    if (!label) continue;
    if (auto* canvas = label->GetComponent<engine::Canvas>()) {
      canvas->sortingOrder = order;
    } else {
      engine::Debug::LogError("MenuEnable: the label '" + label->gameObject()->name() +
                              "' has no drawing order of its own");
    }
  }
}

}  // namespace velmora
