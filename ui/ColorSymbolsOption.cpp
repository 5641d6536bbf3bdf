/*
 * Holds the choice in a static flag that Awake loads and Toggle flips and stores; both then
 * refresh the symbols.
 */
#include "ui/ColorSymbolsOption.h"

#include <string>

#include "engine/Prefs.h"
#include "engine/Text.h"
#include "presentation/ColorSymbol.h"

namespace velmora {

void ColorSymbolsOption::Awake() {
  enabled_ = engine::PlayerPrefs::GetInt(PREFS_KEY, 0) == 1;
  ColorSymbol::RefreshAll();
}

void ColorSymbolsOption::Start() {
  ShowState();
}

void ColorSymbolsOption::OnDestroy() {
  // The static flag outlives this object, so it is cleared here; the stored choice stays for the
  // next Awake.
  enabled_ = false;
}

void ColorSymbolsOption::Toggle() {
  enabled_ = !enabled_;
  engine::PlayerPrefs::SetInt(PREFS_KEY, enabled_ ? 1 : 0);
  ShowState();
  ColorSymbol::RefreshAll();
}

std::string ColorSymbolsOption::Caption(bool on) {
  return on ? "Symbols: on" : "Symbols: off";
}

void ColorSymbolsOption::ShowState() {
  if (engine::Text* label = _label.Get()) label->text = Caption(enabled_);
}

}  // namespace velmora
