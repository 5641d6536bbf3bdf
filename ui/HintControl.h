#pragma once
// What the solver tells the player: the Hint button's next move (the source cell pulses, the target is
// marked), the "No way forward" message once a move's prisoners have landed on a board that can no
// longer be won, and at the start of a level that cannot be won without the extra cell, that it needs
// one. The searches run off the frame through the engine's job runner; the hidden colours are planned
// with but never shown.
#include <cstddef>
#include <cstdint>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "engine/Owned.h"
#include "engine/Shared.h"
#include "engine/StringField.h"

namespace engine {
class GameObject;
class Image;
struct Slice;
class Text;
}  // namespace engine

namespace velmora {

namespace rules {
struct Board;
}
namespace solver {
class CheckMemory;
}

class BottleFactory;
class ColorGenerator;
class ElementSwitcher;

class HintControl : public engine::Component {
 public:
  static constexpr const char* NO_WAY_FORWARD = "No way forward: undo, restart or add a cell";
  static constexpr const char* NEEDS_EXTRA_CELL = "This level needs the extra cell: add a cell";
  static constexpr float MARK_TIME = 4.0f;  // game seconds a hint stays on the board

  HintControl();
  ~HintControl() override;

  static HintControl* Instance() { return instance_; }

  // The Hint button.
  void ShowHint();

  // Whether the last check found the board as it stands lost (false until a check has answered).
  bool IsStuck() const { return _stuck; }
  // The cells of the hint on the board now, or -1.
  int MarkedSource() const;
  int MarkedTarget() const;

  // The sprites of the marks; set by the scene assembly.
  engine::StringField sourceSprite = "vfx_burst";
  engine::StringField targetSprite = "icon_star";
  // The notice that stays while the board as it stands is lost, and the glows behind the buttons that
  // get out of it (undo, restart, the extra cell); set by the scene assembly.
  engine::Ref<engine::GameObject> _stuckNotice;
  engine::Ref<engine::Text> _stuckText;
  engine::List<engine::Ref<engine::Image>> _stuckMarks;

  // The notice's words while it shows, else empty.
  std::string StuckNotice() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // LevelStart and Landed check the board; Ahead checks the boards one move on while the player thinks,
  // so the next landing's check finds its answer in the memory.
  enum class Ask { LevelStart, Landed, Hint, Ahead };
  struct Search;  // one search handed to the job runner, shared with its job
  static engine::Slice CheckSlice(Search& search, uint64_t budget);

  void OnLevelStart();
  void OnLanded();
  void OnTurnMade() { ClearMarks(); }
  void Request(Ask ask);
  void LookAhead(const rules::Board& board);
  void Answer(Search& search);
  bool ReadBoard(rules::Board& out) const;
  // run: the prisoners that move, on top of the source's filled slots.
  void Mark(int source, int target, size_t run, size_t filled);
  void ClearMarks();
  void ShowStuck(const char* words, const rules::Board& board);
  void HideStuck();

  static inline HintControl* instance_ = nullptr;
  engine::Ref<ElementSwitcher> _switcher;
  engine::Ref<BottleFactory> _factory;
  engine::Ref<ColorGenerator> _colors;
  engine::Shared<Search> _check;  // level start or landing
  engine::Shared<Search> _hint;
  engine::Shared<Search> _ahead;
  // The cells made for the board last checked. A board that changed without a landing (the extra cell added)
  // is checked again once nothing is handed over, so what the hint says is about the board shown.
  size_t _checkedCells = 0;
  // What this layout's checks proved (lost positions, the last solution), so a check after a landing
  // mostly answers from it.
  engine::Shared<solver::CheckMemory> _memory;
  bool _levelStarted = false;
  bool _stuck = false;
  engine::Ref<engine::GameObject> _sourceMark;
  engine::Ref<engine::GameObject> _targetMark;
  int _markSource = -1;
  int _markTarget = -1;
  float _markUntil = 0;
  bool _stuckShown = false;
  engine::Owned<rules::Board> _stuckBoard;  // the board the notice speaks of
};

}  // namespace velmora
