/*
 * Polls the store every frame and puts its problem text on a panel, skipping a text equal to the
 * one last shown; dismissing hides the panel but keeps that text, so the same problem does not
 * reopen it.
 */
#include "ui/SaveWarning.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/Text.h"

namespace velmora {

void SaveWarning::Update() {
  // Polled: the store can also go read-only in the middle of a session.
  const std::string& problem = engine::PlayerPrefs::Store().Problem();
  if (problem.empty() || problem == _said) return;
  // Recorded before the references are checked, so an unset panel logs one error instead of one
  // per frame.
  _said = problem;
  engine::GameObject* panel = _panel.Get();
  engine::Text* text = _text.Get();
  if (!panel || !text) {
    engine::Debug::LogError("SaveWarning: _panel or _text is not set; the player is not told that " +
                            problem);
    return;
  }
  text->text = std::string(LEAD) + problem;
  panel->SetActive(true);
}

void SaveWarning::Dismiss() {
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
}

}  // namespace velmora
