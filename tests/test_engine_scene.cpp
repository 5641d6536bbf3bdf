// Lifecycle, routines, destruction, handles and events of the engine core.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/FoundVector.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Scene.h"
#include "engine/Time.h"

using namespace engine;

namespace {

std::vector<std::string>* gTrace = nullptr;
void Trace(const std::string& s) {
  if (gTrace) gTrace->push_back(s);
}

class Probe : public Component {
 public:
  std::string tag = "p";
  int updates = 0;
  int* updatesOut = nullptr;  // outlives the probe

 protected:
  void Awake() override { Trace(tag + ".Awake"); }
  void OnEnable() override { Trace(tag + ".OnEnable"); }
  void Start() override { Trace(tag + ".Start"); }
  void Update() override {
    ++updates;
    if (updatesOut) ++*updatesOut;
  }
  void OnDisable() override { Trace(tag + ".OnDisable"); }
  void OnDestroy() override { Trace(tag + ".OnDestroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTrace = &trace;
    Debug::AddSink(&log);
  }
  void TearDown() override {
    gTrace = nullptr;
    Debug::RemoveSink(&log);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(Time::kFixedStep);
  }
  std::vector<std::string> trace;
  MemoryLogSink log;
  Scene scene;
};

TEST_F(SceneTest, StartIsDeferredPastTheCreatingCallAndRunsBeforeTheFirstUpdate) {
  GameObject* go = scene.CreateObject("a");
  Probe* p = go->AddComponent<Probe>();
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  EXPECT_FALSE(p->started());
  Frames(1);
  EXPECT_EQ(trace.back(), "p.Start");
  EXPECT_EQ(p->updates, 1);
}

TEST_F(SceneTest, BuildHoldsBackAwakeUntilTheWholeSubtreeIsSetUp) {
  std::string seenTag;
  struct Reader : Component {
    std::string* out = nullptr;
    std::string value;
    void Awake() override { *out = value; }
  };
  scene.Build([&] {
    auto* r = scene.CreateObject("r")->AddComponent<Reader>();
    r->out = &seenTag;
    r->value = "set before Awake";
  });
  EXPECT_EQ(seenTag, "set before Awake");
}

TEST_F(SceneTest, InactiveObjectWakesOnFirstActivationAndDeactivatingAnAncestorDisables) {
  GameObject* parent = scene.CreateObject("parent");
  GameObject* child = parent->CreateChild("child");
  parent->SetActive(false);
  child->AddComponent<Probe>();
  EXPECT_TRUE(trace.empty());
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(trace.back(), "p.OnDisable");
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
}

TEST_F(SceneTest, DestructionIsDeferredButFindsAndHandlesMissTheObjectAtOnce) {
  GameObject* go = scene.CreateObject("doomed");
  Probe* p = go->AddComponent<Probe>();
  int updates = 0;
  p->updatesOut = &updates;
  Probe* child = go->CreateChild("child")->AddComponent<Probe>();
  child->tag = "c";
  Probe* alone = scene.CreateObject("keeps")->AddComponent<Probe>();
  alone->tag = "a";
  Frames(1);
  const size_t before = trace.size();
  Ref<GameObject> ref(go);
  Ref<Probe> childRef(child), aloneRef(alone);
  scene.Destroy(go);
  scene.Destroy(alone);  // a component without its object
  EXPECT_EQ(scene.Find("doomed"), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<Probe>(), nullptr);
  EXPECT_FALSE(ref);  // gone for the game at once, although freed only at the end of the frame
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(aloneRef);
  EXPECT_EQ(trace.size(), before);  // OnDisable and OnDestroy wait for the end of the frame
  Frames(1);
  EXPECT_EQ(updates, 1);  // no Update in the frame of the destruction
  auto at = [&](const std::string& s) {
    return std::find(trace.begin() + before, trace.end(), s) - trace.begin();
  };
  for (const char* tag : {"p", "c", "a"}) {
    SCOPED_TRACE(tag);
    EXPECT_LT(at(std::string(tag) + ".OnDisable"), at(std::string(tag) + ".OnDestroy"));
    EXPECT_LT(at(std::string(tag) + ".OnDestroy"), static_cast<long>(trace.size()));
  }
  EXPECT_TRUE(scene.Find("keeps"));
}

TEST_F(SceneTest, HandleToADestroyedObjectNeverMatchesItsSuccessor) {
  GameObject* first = scene.CreateObject("x");
  Ref<GameObject> old(first);
  scene.Destroy(first);
  Frames(1);
  // The freed slot (and maybe the address) is reused by the next object.
  GameObject* second = scene.CreateObject("y");
  Ref<GameObject> fresh(second);
  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_FALSE(old == fresh);
  EXPECT_EQ(fresh.Get(), second);
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPose) {
  GameObject* a = scene.CreateObject("a");
  a->transform().SetPosition({2, 3, 0});
  a->transform().SetRotation(Quaternion::AngleZ(90));
  GameObject* b = scene.CreateObject("b");
  b->transform().SetPosition({5, 5, 0});
  b->SetParent(a);
  EXPECT_TRUE(Vector3::Approximately(b->transform().position(), {5, 5, 0}, 1e-4f));
  EXPECT_NEAR(b->transform().localPosition().x, 2, 1e-4f);  // (3,2) in a's frame rotated back by 90
  EXPECT_NEAR(b->transform().localPosition().y, -3, 1e-4f);
  EXPECT_EQ(a->FindChild("b"), b);
  b->SetParent(nullptr);
  EXPECT_TRUE(Vector3::Approximately(b->transform().position(), {5, 5, 0}, 1e-4f));
}

// ---- routines ----

class Runner : public Component {
 public:
  std::vector<std::string> steps;
  Routine Steps() {
    steps.push_back("first");
    co_await NextFrame{};
    steps.push_back("second");
    co_await WaitSeconds(0.1f);
    steps.push_back("third@" + std::to_string(Time::frameCount()));
  }
  Routine StopsItself(GameObject* self) {
    steps.push_back("before");
    self->SetActive(false);         // stops every routine here...
    steps.push_back("still runs");  // ...but only at the next wait
    co_await NextFrame{};
    steps.push_back("never");
  }
  Routine Forever() {
    for (;;) {
      steps.push_back("tick");
      co_await NextFrame{};
    }
  }
  Routine Until(bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    steps.push_back("released@" + std::to_string(Time::frameCount()));
  }
  Routine Real() {
    co_await WaitRealSeconds(0.5f);
    steps.push_back("real@" + std::to_string(Time::frameCount()));
  }
};

TEST_F(SceneTest, FirstStepRunsInsideTheStartCallAndWaitsCountFrames) {
  auto* r = scene.CreateObject("r")->AddComponent<Runner>();
  r->StartRoutine(r->Steps());
  EXPECT_EQ(r->steps, (std::vector<std::string>{"first"}));
  Frames(1);
  EXPECT_EQ(r->steps.back(), "second");
  Frames(6);  // 0.1 s at 60 frames a second, started in frame 1
  EXPECT_EQ(r->steps.back(), "third@7");
}

TEST_F(SceneTest, StopFromInsideAStepTakesEffectAtTheNextWait) {
  GameObject* go = scene.CreateObject("r");
  auto* r = go->AddComponent<Runner>();
  r->StartRoutine(r->StopsItself(go));
  EXPECT_EQ(r->steps, (std::vector<std::string>{"before", "still runs"}));
  go->SetActive(true);
  Frames(3);
  EXPECT_EQ(r->steps.size(), 2u);  // not resumed after reactivation either
}

TEST_F(SceneTest, DeactivatingAnAncestorStopsRoutinesAndStoppingOneLeavesTheOthers) {
  GameObject* root = scene.CreateObject("root");
  auto* r = root->CreateChild("r")->AddComponent<Runner>();
  RoutineId a = r->StartRoutine(r->Forever());
  r->StartRoutine(r->Forever());
  r->StopRoutine(a);
  Frames(2);
  EXPECT_EQ(r->steps.size(), 4u);  // two first steps, then one routine for two frames
  root->SetActive(false);
  root->SetActive(true);
  Frames(2);
  EXPECT_EQ(r->steps.size(), 4u);
  EXPECT_EQ(scene.RunningRoutineCount(), 0u);
}

// The state a routine holds (a lock, a count) is given back when it is stopped, by its locals.
struct Held {
  explicit Held(int* c) : count(c) { ++*count; }
  ~Held() { --*count; }
  int* count;
};

class Worker : public Component {
 public:
  std::vector<std::string> ownSteps;
  std::vector<std::string>& steps = ownSteps;  // or the test's, to read after the worker is freed
  explicit Worker(std::vector<std::string>* out = nullptr) : steps(out ? *out : ownSteps) {}
  Routine Work(int* held) {
    Held hold(held);
    steps.push_back("first");
    for (;;) {
      co_await NextFrame{};
      steps.push_back("again");
    }
  }
  Routine DestroysItself(GameObject* self) {
    steps.push_back("before");
    scene()->Destroy(self);
    steps.push_back("still runs");
    co_await NextFrame{};
    steps.push_back("never");
  }
};

TEST_F(SceneTest, DestroyingStopsTheRoutinesOfTheObjectAndOfRoutinesTiedToItAtOnce) {
  int held = 0;
  GameObject* board = scene.CreateObject("board");
  GameObject* cell = board->CreateChild("cell");
  std::vector<std::string> ownSteps;
  auto* own = cell->AddComponent<Worker>(&ownSteps);
  auto* other = scene.CreateObject("other")->AddComponent<Worker>();
  auto* untouched = scene.CreateObject("untouched")->AddComponent<Worker>();
  own->StartRoutine(own->Work(&held));
  RoutineId tied = other->StartRoutine(other->Work(&held), {cell});
  untouched->StartRoutine(untouched->Work(&held));
  EXPECT_EQ(held, 3);
  Frames(1);
  scene.Destroy(board);
  EXPECT_EQ(held, 1);  // stopped in the Destroy call, not at the end of the frame
  EXPECT_FALSE(other->IsRoutineRunning(tied));
  Frames(2);
  EXPECT_EQ(ownSteps.size(), 2u);
  EXPECT_EQ(other->steps.size(), 2u);
  EXPECT_EQ(untouched->steps.size(), 4u);
  // A routine cannot be tied to what is already gone, nor started on a doomed component.
  GameObject* doomed = scene.CreateObject("doomed");
  auto* late = doomed->AddComponent<Worker>();
  scene.Destroy(doomed);
  EXPECT_FALSE(other->StartRoutine(other->Work(&held), {doomed}));
  EXPECT_FALSE(late->StartRoutine(late->Work(&held)));
  EXPECT_EQ(held, 1);
  EXPECT_EQ(log.Count("couldn't be started"), 2);
}

TEST_F(SceneTest, AStepThatDestroysItsOwnObjectRunsToItsEnd) {
  GameObject* go = scene.CreateObject("w");
  std::vector<std::string> steps;
  auto* w = go->AddComponent<Worker>(&steps);
  Ref<Worker> ref(w);
  w->StartRoutine(w->DestroysItself(go));
  EXPECT_EQ(steps, (std::vector<std::string>{"before", "still runs"}));
  EXPECT_FALSE(ref);
  Frames(2);
  EXPECT_EQ(scene.RunningRoutineCount(), 0u);
}

TEST_F(SceneTest, StartingOnAnInactiveObjectIsRefusedAndLogged) {
  GameObject* go = scene.CreateObject("sleepy");
  auto* r = go->AddComponent<Runner>();
  go->SetActive(false);
  EXPECT_FALSE(r->StartRoutine(r->Forever()));
  EXPECT_TRUE(r->steps.empty());
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back().first, LogLevel::Error);
}

TEST_F(SceneTest, ConditionIsTestedOncePerFrameAndRealTimeIgnoresTimeScale) {
  auto* r = scene.CreateObject("r")->AddComponent<Runner>();
  bool flag = true;  // already true: still waits for the next frame
  r->StartRoutine(r->Until(&flag));
  EXPECT_TRUE(r->steps.empty());
  Frames(1);
  EXPECT_EQ(r->steps.back(), "released@1");
  Time::SetTimeScale(0.0f);
  r->StartRoutine(r->Real());
  Frames(30);
  EXPECT_EQ(r->steps.back(), "real@31");
  Time::SetTimeScale(1.0f);
}

TEST_F(SceneTest, DisablingTheComponentAloneKeepsItsRoutinesRunning) {
  auto* r = scene.CreateObject("r")->AddComponent<Runner>();
  r->StartRoutine(r->Forever());
  r->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(r->steps.size(), 3u);
}

// ---- events ----

struct Listener {
  std::vector<std::string>* out;
  std::string tag;
  void On(int v) { out->push_back(tag + std::to_string(v)); }
};

TEST(EventTest, ListenersRunInOrderAndOneRemovedDuringARaiseDoesNotRun) {
  std::vector<std::string> out;
  Event<int> ev;
  Listener a{&out, "a"}, b{&out, "b"};
  auto bound = Action<int>::Bind<&Listener::On>(&b);
  ev.AddListener(Action<int>::Bind<&Listener::On>(&a));
  ev.AddListener([&](int) { ev.RemoveListener(bound); });
  ev.AddListener(bound);
  ev.Invoke(1);
  EXPECT_EQ(out, (std::vector<std::string>{"a1"}));
  // The same object+method compares equal, so an unsubscribe removes exactly that listener.
  ev.AddListener(bound);
  ev.RemoveListener(Action<int>::Bind<&Listener::On>(&b));
  EXPECT_FALSE(ev.Contains(bound));
  EXPECT_TRUE(ev.Contains(Action<int>::Bind<&Listener::On>(&a)));
}

TEST(EventTest, RemoveAllOnAControlKeepsTheSceneListeners) {
  std::vector<std::string> out;
  ControlEvent<> click;
  click.AddSceneListener([&] { out.push_back("scene"); });
  click.AddListener([&] { out.push_back("code1"); });
  click.RemoveAllListeners();
  click.AddListener([&] { out.push_back("code2"); });
  click.Invoke();
  EXPECT_EQ(out, (std::vector<std::string>{"scene", "code2"}));
}

}  // namespace

namespace {

// A pooled template: a destroyed subtree is kept and built again in place, as a fresh one in every way a
// component can tell, while nothing held to the old one reaches it.
class PooledSceneTest : public SceneTest {
 protected:
  PooledTemplate cell = [this](GameObject* parent) {
    GameObject* root = scene.CreateObject("Cell", parent);
    root->AddComponent<Probe>()->tag = "cell";
    GameObject* door = root->CreateChild("Door");
    door->AddComponent<Probe>()->tag = "door";
    door->SetActive(false);
    root->AddComponent<Runner>();
    return root;
  };
};

TEST_F(PooledSceneTest, ADestroyedSubtreeIsBuiltAgainInPlaceAsAFreshOne) {
  GameObject* first = scene.Instantiate(cell);
  Frames(1);
  Ref<GameObject> oldRoot = first;
  Ref<Probe> oldProbe = first->GetComponent<Probe>();
  Ref<GameObject> oldDoor = first->FindChild("Door");
  Runner* runner = first->GetComponent<Runner>();
  runner->StartRoutine(runner->Forever());
  first->GetComponent<Probe>()->updates = 7;
  first->FindChild("Door")->SetActive(true);
  first->transform().SetLocalPosition({3, 4, 0});
  // What it gains later is no part of it: a child and a component.
  first->CreateChild("Glow")->AddComponent<Probe>()->tag = "glow";
  first->AddComponent<Probe>()->tag = "extra";
  const size_t idle = scene.RunningRoutineCount();

  // The next one is made before the old one goes, as a layout does; what is kept never outnumbers what
  // is out.
  GameObject* other = scene.Instantiate(cell);
  Component::Destroy(first);
  EXPECT_FALSE(oldRoot) << "gone for handles at once";
  Frames(1);
  EXPECT_EQ(scene.RunningRoutineCount(), idle - 1);
  EXPECT_EQ(scene.PooledSpares(cell), 1u);

  Frames(1);
  trace.clear();
  GameObject* again = scene.Instantiate(cell);
  EXPECT_EQ(again, first) << "the kept subtree, not a new one";
  EXPECT_EQ(scene.PooledSpares(cell), 0u);
  EXPECT_FALSE(oldRoot);
  EXPECT_FALSE(oldProbe);
  EXPECT_FALSE(oldDoor);
  EXPECT_FALSE(oldRoot == Ref<GameObject>(again)) << "a new handle";
  EXPECT_EQ(again->childCount(), 1u) << "only the door";
  EXPECT_FALSE(again->FindChild("Door")->activeSelf()) << "as the template left it";
  EXPECT_EQ(again->GetComponents<Probe>().size(), 1u);
  EXPECT_EQ(again->GetComponent<Probe>()->updates, 0) << "made anew";
  EXPECT_EQ(again->transform().localPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(again->GetComponent<Runner>()->steps, std::vector<std::string>{});
  EXPECT_EQ(scene.FindObjectsOfType<Probe>(true).size(), 4u) << "its two and the other's";
  Component::Destroy(other);
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"cell.Awake", "cell.OnEnable", "cell.Start", "cell.OnDisable",
                                             "cell.OnDestroy"}))
      << "its lifecycle from the start; the inactive door sleeps";
  EXPECT_EQ(scene.RunningRoutineCount(), idle - 1) << "the old routine did not come back";
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PooledSceneTest, ThePoolGrowsToWhatIsOutAndGivesBackWhatASmallerBuildLeaves) {
  auto build = [&](int n) {
    std::vector<GameObject*> out;
    for (int i = 0; i < n; ++i) out.push_back(scene.Instantiate(cell));
    return out;
  };
  auto destroy = [](const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) Component::Destroy(o);
  };
  std::vector<GameObject*> small = build(3);
  Frames(1);
  // The next board is made before the old one goes, as a layout does.
  std::vector<GameObject*> large = build(6);
  destroy(small);
  Frames(1);
  EXPECT_EQ(scene.PooledSpares(cell), 3u);
  std::vector<GameObject*> again = build(6);  // three kept, three new
  destroy(large);
  Frames(1);
  EXPECT_EQ(scene.PooledSpares(cell), 6u);
  std::vector<GameObject*> fewer = build(2);
  destroy(again);
  Frames(1);
  EXPECT_EQ(scene.PooledSpares(cell), 2u) << "no more kept than are out";
  EXPECT_EQ(scene.FindObjectsOfType<Runner>(true).size(), 2u);
  destroy(fewer);
  Frames(1);
  EXPECT_EQ(scene.PooledSpares(cell), 0u);
  EXPECT_TRUE(log.Lines().empty());
}

// A template that names a part otherwise than when the kept subtree was built (same length, longer,
// shorter, a prefix of the old name) gets a fresh part under its new name, never the kept one under the old
// name; a name that is the same again takes the kept part back.
TEST_F(PooledSceneTest, APartNamedOtherwiseThanLastTimeIsMadeAfresh) {
  const struct {
    const char* before;
    const char* now;
  } cases[] = {{"Door", "Door"}, {"Door", "Doos"}, {"Door", "Doorway"}, {"Door", "Do"}, {"Door", ""}};
  for (const auto& c : cases) {
    const char* name = c.before;
    PooledTemplate renamed = [this, &name](GameObject* parent) {
      GameObject* root = scene.CreateObject("Cell", parent);
      root->CreateChild(name)->AddComponent<Probe>()->tag = "part";
      root->CreateChild("Light");
      return root;
    };
    GameObject* old = scene.Instantiate(renamed);
    GameObject* keptPart = old->GetChild(0);
    GameObject* out = scene.Instantiate(renamed);  // the board that is out while the old one goes
    Component::Destroy(old);
    Frames(1);
    ASSERT_EQ(scene.PooledSpares(renamed), 1u) << c.now;
    name = c.now;
    GameObject* again = scene.Instantiate(renamed);
    EXPECT_EQ(again, old) << "the kept root";
    ASSERT_EQ(again->childCount(), 2u) << c.now;
    EXPECT_EQ(again->GetChild(0)->name(), c.now);
    EXPECT_EQ(again->GetChild(0) == keptPart, std::string(c.before) == c.now) << c.now;
    EXPECT_EQ(again->GetChild(0)->GetComponents<Probe>().size(), 1u) << c.now;
    EXPECT_EQ(again->GetChild(1)->name(), "Light") << c.now;
    Component::Destroy(again);
    Component::Destroy(out);
    Frames(1);
  }
  EXPECT_TRUE(scene.FindObjectsOfType<Probe>(true).empty()) << "nothing left over";
  EXPECT_TRUE(log.Lines().empty());
}

// A subtree that lost a part of its own since it was built is freed, not kept.
TEST_F(PooledSceneTest, ASubtreeMissingAPartIsNotKept) {
  GameObject* a = scene.Instantiate(cell);
  GameObject* b = scene.Instantiate(cell);
  Component::Destroy(a->FindChild("Door"));
  Component::Destroy(b->GetComponent<Runner>());
  Frames(1);
  Component::Destroy(a);
  Component::Destroy(b);
  Frames(1);
  EXPECT_EQ(scene.PooledSpares(cell), 0u);
  GameObject* c = scene.Instantiate(cell);
  EXPECT_NE(c->FindChild("Door"), nullptr);
  EXPECT_NE(c->GetComponent<Runner>(), nullptr);
}

}  // namespace
