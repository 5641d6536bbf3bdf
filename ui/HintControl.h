#pragma once
// What the solver tells the player: the Hint button's next move (the source cell pulses, the target is
// marked), the "No way forward" message once a move's prisoners have landed on a board that can no
// longer be won, and at the start of a level that cannot be won without the extra cell, that it needs
// one. The searches run off the frame through the engine's job runner; the hidden colours are planned
// with but never shown.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "solver/Solver.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace velmora {

class BottleFactory;
class ColorGenerator;
class ElementSwitcher;

class HintControl : public engine::Component {
 public:
  static constexpr const char* NO_WAY_FORWARD = "No way forward: undo, restart or add a cell";
  static constexpr const char* NEEDS_EXTRA_CELL = "This level needs the extra cell: add a cell";
  static constexpr float MARK_TIME = 4.0f;  // game seconds a hint stays on the board

  static HintControl* Instance() { return instance_; }

  // The Hint button.
  void ShowHint();

  // Whether the last check found the board as it stands lost (false until a check has answered).
  bool IsStuck() const { return _stuck; }
  // The cells of the hint on the board now, or -1.
  int MarkedSource() const;
  int MarkedTarget() const;

  // The sprites of the marks; set by the scene assembly.
  std::string sourceSprite = "vfx_burst";
  std::string targetSprite = "icon_star";
  // The notice that stays while the board as it stands is lost, and the glows behind the buttons that
  // get out of it (undo, restart, the extra cell); set by the scene assembly.
  engine::Ref<engine::GameObject> _stuckNotice;
  engine::Ref<engine::Text> _stuckText;
  std::vector<engine::Ref<engine::Image>> _stuckMarks;

  // The notice's words while it shows, else empty.
  std::string StuckNotice() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  enum class Ask { LevelStart, Landed, Hint };
  struct Search {
    Ask ask;
    rules::Board board;
    solver::Result result;
    bool extraHelps = false;  // level start only: the extra cell would make it winnable
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
  };

  void OnLevelStart() { _levelStarted = true; }
  void OnLanded();
  void OnTurnMade() { ClearMarks(); }
  void Request(Ask ask);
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
  std::shared_ptr<Search> _check;  // level start or landing
  std::shared_ptr<Search> _hint;
  bool _levelStarted = false;
  bool _stuck = false;
  engine::Ref<engine::GameObject> _sourceMark;
  engine::Ref<engine::GameObject> _targetMark;
  int _markSource = -1;
  int _markTarget = -1;
  float _markUntil = 0;
  bool _stuckShown = false;
  rules::Board _stuckBoard;  // the board the notice speaks of
};

}  // namespace velmora
