#include "ui/HintControl.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/Element.h"
#include "core/ElementSwitcher.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Jobs.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "progression/PlayerStat.h"
#include "rules/Board.h"
#include "solver/Solver.h"
#include "ui/Alert.h"
#include "ui/SplashImageControl.h"

namespace velmora {

namespace {

// The glows round the prisoners that move breathe together; the star over the target stays put.
class HintPulse final : public engine::Component {
 public:
  std::vector<engine::SpriteRenderer*> glows;  // children of this object
  engine::Vector2 baseSize{1, 1};

 protected:
  void Update() override {
    const float wave = 0.5f + 0.5f * std::sin(engine::Time::time() * 6.0f);
    for (engine::SpriteRenderer* glow : glows) {
      glow->size = baseSize * (0.85f + 0.3f * wave);
      glow->color.a = 0.3f + 0.45f * wave;
    }
  }
};

}  // namespace

struct HintControl::Search {
  Ask ask;
  rules::Board board;
  solver::Result result;
  bool extraHelps = false;                      // level start only: the extra cell would make it winnable
  std::shared_ptr<solver::CheckMemory> memory;  // checks only
  std::atomic<bool> done{false};
  std::atomic<bool> cancel{false};
  // The work of a check, done a slice at a time by the job and dropped by it when it ends.
  solver::Limits limits;
  std::unique_ptr<solver::CheckRun> run;
  std::unique_ptr<solver::CheckMemory> extraMemory;  // level start: the board with the extra cell
  std::unique_ptr<solver::CheckRun> extraRun;
  std::unique_ptr<solver::CheckAhead> ahead;
};

HintControl::HintControl()
    : _memory(std::make_shared<solver::CheckMemory>()), _stuckBoard(new rules::Board()) {}

HintControl::~HintControl() = default;

void HintControl::OnLevelStart() {
  _levelStarted = true;
  if (_ahead) _ahead->cancel = true;
  _ahead.reset();
  _memory = std::make_shared<solver::CheckMemory>();  // a new layout: what was proven is of no use
}

void HintControl::Awake() {
  instance_ = this;
}

void HintControl::Start() {
  instance_ = this;
  _switcher = engine::Ref<ElementSwitcher>(FindObjectOfType<ElementSwitcher>());
  _factory = engine::Ref<BottleFactory>(FindObjectOfType<BottleFactory>());
  _colors = engine::Ref<ColorGenerator>(FindObjectOfType<ColorGenerator>());
  if (ElementSwitcher* s = _switcher.Get()) {
    s->SubscribeOnElementsMoved(engine::Action<>::Bind<&HintControl::OnLanded>(this));
    s->_onTurnMade.AddListener(engine::Action<>::Bind<&HintControl::OnTurnMade>(this));
  }
  PlayerStat::OnRestartLVL.AddListener(engine::Action<>::Bind<&HintControl::OnLevelStart>(this));
  // The first level was set up before this started.
  _levelStarted = true;
}

void HintControl::OnDestroy() {
  if (ElementSwitcher* s = _switcher.Get()) {
    s->UnsubscribeOnElementsMoved(engine::Action<>::Bind<&HintControl::OnLanded>(this));
    s->_onTurnMade.RemoveListener(engine::Action<>::Bind<&HintControl::OnTurnMade>(this));
  }
  PlayerStat::OnRestartLVL.RemoveListener(engine::Action<>::Bind<&HintControl::OnLevelStart>(this));
  for (const engine::Shared<Search>* search : {&_check, &_hint, &_ahead}) {
    if (*search) (*search)->cancel = true;
  }
  if (instance_ == this) instance_ = nullptr;
}

bool HintControl::ReadBoard(rules::Board& out) const {
  BottleFactory* factory = _factory.Get();
  ColorGenerator* colors = _colors.Get();
  if (!factory || !colors) return false;
  return factory->ReadBoard(*colors, out);
}

void HintControl::OnLanded() {
  // The board may already be won: the check then simply finds nothing lost.
  Request(Ask::Landed);
}

void HintControl::ShowHint() {
  Request(Ask::Hint);
}

void HintControl::Request(Ask ask) {
  auto search = std::make_shared<Search>();
  search->ask = ask;
  if (!ReadBoard(search->board)) return;
  engine::Shared<Search>& slot = ask == Ask::Hint ? _hint : _check;
  if (slot) slot->cancel = true;  // an answer about an older board is no use
  slot = search;
  if (ask == Ask::Hint) {
    // A hint shows the first move of a short solution.
    engine::Jobs::Submit([search] {
      search->limits.cancel = &search->cancel;
      search->result = solver::Decide(search->board, search->limits);
      search->done = true;
    });
    return;
  }
  // A check only asks whether the board can be won, with what the layout's earlier checks proved. It
  // goes before any look-ahead: that one is for a board no longer shown.
  if (BottleFactory* factory = _factory.Get()) _checkedCells = factory->SpawnedBottles().size();
  if (_ahead) _ahead->cancel = true;
  _ahead.reset();
  search->memory = _memory.To<std::shared_ptr<solver::CheckMemory>>();
  engine::Jobs::SubmitSliced([search](uint64_t budget) { return CheckSlice(*search, budget); });
}

void HintControl::LookAhead(const rules::Board& board) {
  if (_ahead) _ahead->cancel = true;
  auto search = std::make_shared<Search>();
  search->ask = Ask::Ahead;
  search->board = board;
  search->memory = _memory.To<std::shared_ptr<solver::CheckMemory>>();
  _ahead = search;
  engine::Jobs::SubmitSliced([search](uint64_t budget) { return CheckSlice(*search, budget); });
}

engine::Slice HintControl::CheckSlice(Search& search, uint64_t budget) {
  engine::Slice slice;
  // Runs and their scratch go on the thread that ran them, whatever ends the job.
  auto end = [&](bool answered) {
    search.run.reset();
    search.extraRun.reset();
    search.extraMemory.reset();
    search.ahead.reset();
    search.done = answered;
    slice.done = true;
    return slice;
  };
  if (search.cancel) return end(false);
  search.limits.cancel = &search.cancel;
  search.limits.shorten = false;
  auto spend = [&](uint64_t before, uint64_t after) {
    slice.used += after - before;
    budget -= std::min(budget, after - before);
  };
  if (search.ask == Ask::Ahead) {
    if (!search.ahead)
      search.ahead = std::make_unique<solver::CheckAhead>(search.board, *search.memory, search.limits);
    const uint64_t before = search.ahead->Spent();
    const bool finished = search.ahead->Run(budget);
    spend(before, search.ahead->Spent());
    return finished ? end(true) : slice;
  }
  if (!search.run)
    search.run = std::make_unique<solver::CheckRun>(search.board, *search.memory, search.limits);
  if (!search.run->Done()) {
    const uint64_t before = search.run->Spent();
    const bool finished = search.run->Run(budget);
    spend(before, search.run->Spent());
    if (!finished) return slice;
    search.result = search.run->result();
  }
  if (search.ask == Ask::LevelStart && search.result.outcome == solver::Outcome::Unsolvable) {
    // Whether the extra cell would make it winnable: a board of another shape, so a memory of its own.
    if (!search.extraRun) {
      search.extraMemory = std::make_unique<solver::CheckMemory>();
      search.extraRun = std::make_unique<solver::CheckRun>(rules::WithExtraCell(search.board),
                                                           *search.extraMemory, search.limits);
    }
    const uint64_t before = search.extraRun->Spent();
    const bool finished = search.extraRun->Run(budget);
    spend(before, search.extraRun->Spent());
    if (!finished) return slice;
    search.extraHelps = search.extraRun->result().solved();
  }
  return end(true);
}

void HintControl::Update() {
  if (_levelStarted) {
    rules::Board board;
    ElementSwitcher* s = _switcher.Get();
    // Not under the splash, where the player could not read it.
    if (!FindObjectOfType<SplashImageControl>() && ReadBoard(board) && !(s && s->IsAnimationProcessing)) {
      _levelStarted = false;
      _stuck = false;
      Request(Ask::LevelStart);
    }
  }
  for (engine::Shared<Search>* slot : {&_check, &_hint}) {
    if (*slot && (*slot)->done) {
      engine::Shared<Search> search = *slot;
      slot->reset();
      Answer(*search);
    }
  }
  if (_ahead && _ahead->done) _ahead.reset();
  if (!_check && !_levelStarted && _checkedCells > 0) {
    BottleFactory* factory = _factory.Get();
    ElementSwitcher* s = _switcher.Get();
    if (factory && factory->SpawnedBottles().size() != _checkedCells && !(s && s->IsAnimationProcessing)) {
      _checkedCells = factory->SpawnedBottles().size();  // asked once, even if the board cannot be read
      Request(Ask::Landed);
    }
  }
  if (_markSource >= 0 && engine::Time::time() >= _markUntil) ClearMarks();
  if (_stuckShown) {
    // The notice speaks of one board: a move, an undo, a restart or an added cell takes it away.
    rules::Board now;
    if (!ReadBoard(now) || now.cells != _stuckBoard->cells || now.hidden != _stuckBoard->hidden) {
      HideStuck();
    } else {
      const float wave = 0.5f + 0.5f * std::sin(engine::Time::time() * 5.0f);
      for (const auto& mark : _stuckMarks) {
        if (engine::Image* image = mark.Get()) image->color.a = 0.45f + 0.5f * wave;
      }
    }
  }
}

void HintControl::ShowStuck(const char* words, const rules::Board& board) {
  *_stuckBoard = board;
  engine::GameObject* notice = _stuckNotice.Get();
  if (!notice) {
    // A scene without the notice still tells the player, briefly.
    if (Alert* alert = Alert::Instance()) alert->ShowAlert(words);
    return;
  }
  _stuckShown = true;
  if (engine::Text* text = _stuckText.Get()) text->text = words;
  notice->SetActive(true);
  for (const auto& mark : _stuckMarks) {
    if (engine::Image* image = mark.Get()) image->gameObject()->SetActive(true);
  }
}

void HintControl::HideStuck() {
  _stuckShown = false;
  if (engine::GameObject* notice = _stuckNotice.Get()) notice->SetActive(false);
  for (const auto& mark : _stuckMarks) {
    if (engine::Image* image = mark.Get()) image->gameObject()->SetActive(false);
  }
}

std::string HintControl::StuckNotice() const {
  const engine::Text* text = _stuckText.Get();
  return _stuckShown && text ? text->text.str() : std::string();
}

void HintControl::Answer(Search& search) {
  if (search.result.outcome == solver::Outcome::GaveUp) return;
  rules::Board now;
  if (!ReadBoard(now) || now.cells != search.board.cells || now.hidden != search.board.hidden) {
    // The board moved on meanwhile: a hint is asked again; a check comes with the next landing, or
    // with the next frame when the board changed without one (an added cell).
    if (search.ask == Ask::Hint) Request(Ask::Hint);
    return;
  }
  const bool lost = search.result.outcome == solver::Outcome::Unsolvable;
  switch (search.ask) {
    case Ask::LevelStart:
      _stuck = lost;
      if (lost) ShowStuck(search.extraHelps ? NEEDS_EXTRA_CELL : NO_WAY_FORWARD, now);
      break;
    case Ask::Landed:
      _stuck = lost;
      if (lost) ShowStuck(NO_WAY_FORWARD, now);
      break;
    case Ask::Ahead:
      break;
    case Ask::Hint:
      _stuck = lost;
      if (lost) {
        ShowStuck(NO_WAY_FORWARD, now);
      } else if (!search.result.moves.empty()) {
        const rules::Move& move = search.result.moves.front();
        // The prisoners that move: what the board rules carry for this move.
        Mark(move.from, move.to, static_cast<size_t>(rules::MovingCount(now, move)),
             now.cells[static_cast<size_t>(move.from)].size());
      }
      break;
  }
  // While the player thinks, the boards one move on: the next landing's check then answers at once.
  if (search.ask != Ask::Hint && !lost && !rules::IsWon(now)) LookAhead(now);
}

void HintControl::Mark(int source, int target, size_t run, size_t filled) {
  ClearMarks();
  BottleFactory* factory = _factory.Get();
  if (!factory) return;
  const std::vector<Bottle*> bottles = factory->Bottles();
  if (source < 0 || target < 0 || source >= static_cast<int>(bottles.size()) ||
      target >= static_cast<int>(bottles.size())) {
    return;
  }
  // Both marks hang under their cells, so a new layout takes them away with the board. The source's mark
  // is a glow round each prisoner of the run that moves, from the top down.
  Bottle* from = bottles[static_cast<size_t>(source)];
  engine::GameObject* glowObject = from->gameObject()->CreateChild("HintSource");
  auto* pulse = glowObject->AddComponent<HintPulse>();
  const float pitch = std::fabs(from->_gap) > 0.01f ? std::fabs(from->_gap) : 1.0f;
  pulse->baseSize = {pitch * 1.5f, pitch * 1.5f};
  const engine::List<Element*>& slots = from->Elements();
  const size_t top = filled < slots.size() ? filled : slots.size();  // packed from the bottom
  for (size_t i = 0; i < run && i < top; ++i) {
    Element* slot = slots[top - 1 - i];
    if (!slot) continue;
    engine::GameObject* one = glowObject->CreateChild("HintSource." + std::to_string(i));
    one->transform().SetPosition(slot->transform().position());
    auto* glow = one->AddComponent<engine::SpriteRenderer>();
    glow->sprite = sourceSprite;
    glow->color = engine::Color(1.0f, 0.86f, 0.25f, 0.8f);
    glow->size = pulse->baseSize;
    glow->sortingOrder = 80;
    pulse->glows.push_back(glow);
  }
  engine::GameObject* starObject =
      bottles[static_cast<size_t>(target)]->gameObject()->CreateChild("HintTarget");
  auto* star = starObject->AddComponent<engine::SpriteRenderer>();
  star->sprite = targetSprite;
  star->color = engine::Color(1.0f, 0.86f, 0.25f, 1);
  star->size = {4, 4};
  star->sortingOrder = 95;
  _sourceMark = engine::Ref<engine::GameObject>(glowObject);
  _targetMark = engine::Ref<engine::GameObject>(starObject);
  _markSource = source;
  _markTarget = target;
  _markUntil = engine::Time::time() + MARK_TIME;
}

void HintControl::ClearMarks() {
  if (engine::GameObject* g = _sourceMark.Get()) Destroy(g);
  if (engine::GameObject* g = _targetMark.Get()) Destroy(g);
  _sourceMark = {};
  _targetMark = {};
  _markSource = _markTarget = -1;
}

int HintControl::MarkedSource() const {
  return _sourceMark ? _markSource : -1;
}
int HintControl::MarkedTarget() const {
  return _targetMark ? _markTarget : -1;
}

}  // namespace velmora
