/*
 * Shows a step-count note for SHOW_TIME, with a single hide timer running at any moment.
 */
#include "ui/StepPenaltyNote.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Text.h"

namespace velmora {

std::string StepPenaltyNote::Words(int steps) {
  return "+" + std::to_string(steps) + (steps == 1 ? " step" : " steps");
}

void StepPenaltyNote::Show(int steps) {
  engine::GameObject* note = _note.Get();
  // A zero or negative count returns before the timer is touched, so a note already on screen runs
  // out its time.
  if (!note || steps <= 0) return;
  if (engine::Text* text = _text.Get()) text->text = Words(steps);
  note->SetActive(true);
  StopAllRoutines();  // a second note starts its own time
  StartRoutine(HideLater());
}

engine::Routine StepPenaltyNote::HideLater() {
  co_await engine::WaitSeconds(SHOW_TIME);
  if (engine::GameObject* note = _note.Get()) note->SetActive(false);
}

}  // namespace velmora
