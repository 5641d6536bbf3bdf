// The per-frame walk (Update and LateUpdate in creation order, whatever starts late or is switched off and
// on) and world poses kept while nothing above them changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Components write their tags to the vector that gCalls points at, so a single list of strings
// shows the order in which a frame reached them. The fixture aims gCalls at its own vector, and
// its Frame() empties that vector, runs one fixed step and returns what was written. The first
// test edits the scene between such frames and compares the lists. The second runs no frames: it
// reads a leaf's world pose after each edit to the chain above it.
std::vector<std::string>* gCalls = nullptr;

class Ticker : public Component {
 public:
  explicit Ticker(std::string tag) : tag_(std::move(tag)) {}

 protected:
  void Update() override { gCalls->push_back(tag_); }

 private:
  std::string tag_;
};

class LateTicker : public Component {
 public:
  explicit LateTicker(std::string tag) : tag_(std::move(tag)) {}

 protected:
  void LateUpdate() override { gCalls->push_back(tag_ + ".late"); }

 private:
  std::string tag_;
};

class Quiet : public Component {};

class FrameWalkTest : public ::testing::Test {
 protected:
  void SetUp() override { gCalls = &calls; }
  void TearDown() override { gCalls = nullptr; }
  std::vector<std::string> Frame() {
    calls.clear();
    scene.Frame(Time::kFixedStep);
    return calls;
  }
  std::vector<std::string> calls;
  Scene scene;
};

TEST_F(FrameWalkTest, UpdatesKeepCreationOrderThroughLateStartsAndSwitchingOffAndOn) {
  using Calls = std::vector<std::string>;
  auto* a = scene.CreateObject("a")->AddComponent<Ticker>("a");
  scene.CreateObject("quiet")->AddComponent<Quiet>();
  GameObject* bObject = scene.CreateObject("b");
  // Off before its Ticker is added, so that component first runs after d has already been
  // updating. A walk kept in order of starting would then give a, d, b.
  bObject->SetActive(false);
  bObject->AddComponent<Ticker>("b");
  scene.CreateObject("c")->AddComponent<LateTicker>("c");
  scene.CreateObject("d")->AddComponent<Ticker>("d");

  // c was created before d yet comes last, since the LateUpdate calls follow the whole round of
  // Update calls.
  EXPECT_EQ(Frame(), (Calls{"a", "d", "c.late"}));
  EXPECT_EQ(Frame(), (Calls{"a", "d", "c.late"}));

  bObject->SetActive(true);  // starts now, among the others by creation
  EXPECT_EQ(Frame(), (Calls{"a", "b", "d", "c.late"}));

  // Here the component itself is switched off, while b is switched through its object; both must
  // return to their old place.
  a->SetEnabled(false);
  EXPECT_EQ(Frame(), (Calls{"b", "d", "c.late"}));
  a->SetEnabled(true);
  bObject->SetActive(false);
  EXPECT_EQ(Frame(), (Calls{"a", "d", "c.late"}));
  bObject->SetActive(true);
  EXPECT_EQ(Frame(), (Calls{"a", "b", "d", "c.late"}));

  scene.Destroy(bObject);
  scene.CreateObject("e")->AddComponent<Ticker>("e");
  EXPECT_EQ(Frame(), (Calls{"a", "d", "e", "c.late"}));  // e starts before this frame's updates
  EXPECT_EQ(Frame(), (Calls{"a", "d", "e", "c.late"}));
}

TEST_F(FrameWalkTest, WorldPoseFollowsEveryChangeAboveIt) {
  GameObject* root = scene.CreateObject("root");
  GameObject* mid = scene.CreateObject("mid", root);
  GameObject* leaf = scene.CreateObject("leaf", mid);
  mid->transform().SetLocalPosition({1, 0, 0});
  leaf->transform().SetLocalPosition({1, 0, 0});
  EXPECT_TRUE(Vector3::Approximately(leaf->transform().position(), {2, 0, 0}, 1e-5f));

  root->transform().SetLocalRotation(Quaternion::AngleZ(90));  // read before: must not stay cached
  EXPECT_TRUE(Vector3::Approximately(leaf->transform().position(), {0, 2, 0}, 1e-5f));
  EXPECT_NEAR(leaf->transform().eulerZ(), 90, 1e-3f);

  root->transform().SetLocalScale({2, 3, 1});
  EXPECT_TRUE(
      Vector3::Approximately(leaf->transform().position(), {0, 4, 0}, 1e-5f));  // x scaled, then turned
  EXPECT_TRUE(Vector3::Approximately(leaf->transform().lossyScale(), {2, 3, 1}, 1e-5f));

  // The leaf sits at (1, 1) in root's space: scaled by (2, 3) that is (2, 3), and turned by 90
  // degrees it is (-3, 2).
  mid->transform().SetLocalPosition({0, 1, 0});
  EXPECT_TRUE(Vector3::Approximately(leaf->transform().position(), {-3, 2, 0}, 1e-5f));

  GameObject* other = scene.CreateObject("other");
  other->transform().SetPosition({10, 0, 0});
  leaf->SetParent(other, false);  // the local pose kept: the world pose is other's
  EXPECT_TRUE(Vector3::Approximately(leaf->transform().position(), {11, 0, 0}, 1e-5f));
  EXPECT_TRUE(Vector3::Approximately(leaf->transform().lossyScale(), {1, 1, 1}, 1e-5f));
  EXPECT_TRUE(Vector3::Approximately(leaf->transform().InverseTransformPoint({11, 0, 0}), {0, 0, 0}, 1e-5f));
}

}  // namespace
