#pragma once
// The colour-blind help switch of the menu: when on, every prisoner wears a shape for its colour. The
// choice is kept in the preferences store under "colorSymbols" (int 1 on, 0 off; off when absent).
#include "core/PrefKeys.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringFwd.h"

namespace engine {
class Text;
}

namespace velmora {

class ColorSymbolsOption final : public engine::Component {
 public:
  static constexpr const char* PREFS_KEY = prefkeys::COLOR_SYMBOLS;

  engine::Ref<engine::Text> _label;  // the button's caption, set by the scene assembly

  // Whether prisoners show their symbols; read every frame by each prisoner, so it is kept in memory.
  static bool Enabled() { return enabled_; }
  void Toggle();
  static std::string Caption(bool on);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowState();
  static inline bool enabled_ = false;
};

}  // namespace velmora
