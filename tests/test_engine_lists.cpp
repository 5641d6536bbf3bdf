// The scene's own list and the in-place text fields: they stand in for std::vector and std::string, so
// they are checked against those on the operations the scene and the game use.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/List.h"
#include "engine/Owned.h"
#include "engine/Shared.h"
#include "engine/SmallBlocks.h"
#include "engine/StringField.h"

namespace {

using engine::List;

// Records when it ends, to check that a list ends its elements once each and first to last.
struct Noted {
  explicit Noted(int v, std::vector<int>* log) : value(v), ended(log) {}
  Noted(Noted&& o) noexcept : value(o.value), ended(o.ended) { o.ended = nullptr; }
  Noted& operator=(Noted&& o) noexcept {
    if (ended) ended->push_back(value);
    value = o.value;
    ended = o.ended;
    o.ended = nullptr;
    return *this;
  }
  ~Noted() {
    if (ended) ended->push_back(value);
  }
  int value;
  std::vector<int>* ended;
};

std::vector<int> Values(const List<int>& list) {
  return std::vector<int>(list.begin(), list.end());
}

TEST(EngineList, EditsMatchAVector) {
  // Each step done to both, then compared: growth past the first blocks, inserts at the ends and in the
  // middle, erasing one and a range, the standard algorithms through the plain-pointer iterators.
  List<int> list;
  std::vector<int> expected;
  for (int i = 0; i < 40; ++i) {
    list.push_back(i);
    expected.push_back(i);
  }
  list.insert(list.begin(), -1);
  expected.insert(expected.begin(), -1);
  list.insert(list.begin() + 7, 100);
  expected.insert(expected.begin() + 7, 100);
  list.insert(list.end(), 200);
  expected.insert(expected.end(), 200);
  EXPECT_EQ(list.erase(list.begin() + 3) - list.begin(), 3);
  expected.erase(expected.begin() + 3);
  list.erase(list.begin() + 10, list.begin() + 20);
  expected.erase(expected.begin() + 10, expected.begin() + 20);
  list.erase(std::remove_if(list.begin(), list.end(), [](int v) { return v % 3 == 0; }), list.end());
  expected.erase(std::remove_if(expected.begin(), expected.end(), [](int v) { return v % 3 == 0; }),
                 expected.end());
  std::sort(list.begin(), list.end(), [](int a, int b) { return a > b; });
  std::sort(expected.begin(), expected.end(), [](int a, int b) { return a > b; });
  EXPECT_EQ(Values(list), expected);
  list.resize(5);
  expected.resize(5);
  list.resize(8);
  expected.resize(8);
  EXPECT_EQ(Values(list), expected);
  EXPECT_EQ(list.front(), expected.front());
  EXPECT_EQ(list.back(), expected.back());

  List<int> copy = list;
  List<int> moved = static_cast<List<int>&&>(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Values(copy), expected);
  EXPECT_EQ(Values(moved), expected);
  List<int> other{7, 8};
  other.swap(moved);
  EXPECT_EQ(Values(other), expected);
  EXPECT_EQ(Values(moved), (std::vector<int>{7, 8}));

  // Equal as the vector is: same length and same elements in order; made from a vector's range.
  EXPECT_EQ(copy, List<int>(expected.begin(), expected.end()));
  EXPECT_FALSE(copy == moved);
  List<int> longer = copy;
  longer.push_back(1);
  EXPECT_FALSE(copy == longer);
  EXPECT_TRUE(List<int>() == List<int>(expected.end(), expected.end()));

  // An element of the list itself pushed while the list must grow.
  List<int> self{1, 2, 3, 4};
  self.push_back(self[0]);
  EXPECT_EQ(Values(self), (std::vector<int>{1, 2, 3, 4, 1}));
}

TEST(EngineList, EndsEachElementOnceFirstToLast) {
  std::vector<int> ended;
  {
    List<Noted, engine::SmallBlockAllocator<Noted>> list;
    for (int i = 0; i < 6; ++i) list.push_back(Noted(i, &ended));  // grows twice: moved-from ends are silent
    EXPECT_TRUE(ended.empty());
    list.erase(list.begin() + 1);  // ends 1 (overwritten), the moved-from last slot is silent
    EXPECT_EQ(ended, (std::vector<int>{1}));
    ended.clear();
    list.clear();
    EXPECT_EQ(ended, (std::vector<int>{0, 2, 3, 4, 5}));
    ended.clear();
    list.push_back(Noted(9, &ended));
  }
  EXPECT_EQ(ended, (std::vector<int>{9}));

  // Owners of children: a list of owned objects frees every one of them.
  std::vector<int> freed;
  {
    List<engine::Owned<Noted>> owned;
    for (int i = 0; i < 5; ++i) owned.push_back(engine::Owned<Noted>(new Noted(i, &freed)));
    owned.erase(owned.begin() + 2);
  }
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4}));

  // A std::unique_ptr handed over converts (the owner is left empty); one that is only named does not.
  static_assert(std::is_convertible_v<std::unique_ptr<Noted>&&, engine::Owned<Noted>>);
  static_assert(!std::is_convertible_v<std::unique_ptr<Noted>&, engine::Owned<Noted>>);
  std::unique_ptr<Noted> unique = std::make_unique<Noted>(7, &freed);
  Noted* raw = unique.get();
  engine::Owned<Noted> taken = std::move(unique);
  EXPECT_EQ(unique, nullptr);
  EXPECT_EQ(taken.get(), raw);
}

TEST(EngineStringField, ReadsAndAssignsLikeAString) {
  engine::StringField field;
  EXPECT_TRUE(field.empty());
  field = "cell_1";
  EXPECT_EQ(field, "cell_1");
  EXPECT_EQ(field, std::string("cell_1"));
  EXPECT_NE(field, "cell_2");
  const std::string& asString = field;
  EXPECT_EQ(asString.size(), 6u);
  field = std::string(300, 'x');  // longer than any in-place buffer
  EXPECT_EQ(field.str(), std::string(300, 'x'));
  engine::StringField copy = field;
  field.str() += "y";
  EXPECT_EQ(copy.str().size(), 300u);
  EXPECT_EQ(field.str().size(), 301u);
  copy = field;
  EXPECT_EQ(copy, field);
  std::ostringstream printed;
  printed << engine::StringField("door_3");
  EXPECT_EQ(printed.str(), "door_3");
}

// A shared text: copies read the same bytes without a copy of their own, and whichever copy is changed,
// in place or by assignment (also from the shared text itself), the others keep what they read.
TEST(EngineStringField, CopiesOfASharedTextShareItUntilOneIsChanged) {
  const std::string name = "prisoner_0_m_clothes_long_enough_for_the_heap";
  engine::StringField source = engine::StringField::Shared(name);
  engine::StringField a = source;
  engine::StringField b;
  b = source;
  // One text, not three (read through const: str() on a field that may change makes it its own).
  EXPECT_EQ(&std::as_const(a).str(), &std::as_const(source).str());
  EXPECT_EQ(&std::as_const(b).str(), &std::as_const(source).str());
  EXPECT_EQ(a, name);

  a.str() += "!";  // changed in place: a's own text from now on
  EXPECT_EQ(a.str(), name + "!");
  EXPECT_EQ(source.str(), name);
  EXPECT_EQ(b.str(), name);

  b = std::as_const(source).str();  // assigned the shared bytes themselves
  EXPECT_EQ(b.str(), name);
  EXPECT_NE(&std::as_const(b).str(), &std::as_const(source).str());
  b = std::as_const(source).str().c_str();
  EXPECT_EQ(b.str(), name);

  {
    engine::StringField last = source;
    source = "cell";  // the source lets go; the copy still holds the text
    EXPECT_EQ(last.str(), name);
    EXPECT_EQ(source, "cell");
  }
  engine::StringField empty = engine::StringField::Shared("");
  engine::StringField fromEmpty = empty;
  EXPECT_TRUE(fromEmpty.empty());
  fromEmpty = a;  // a plain text is copied as before
  EXPECT_EQ(fromEmpty, a);
  EXPECT_NE(&std::as_const(fromEmpty).str(), &std::as_const(a).str());
}

// A read-only target kept alive, as components hold the scene's shared catalogues.
TEST(EngineShared, KeepsAReadOnlyTargetAliveUntilItLetsGo) {
  std::weak_ptr<const int> watch;
  engine::Shared<const int> held;
  EXPECT_FALSE(held);
  {
    auto shared = std::make_shared<int>(7);
    watch = shared;
    held = shared;
  }
  ASSERT_FALSE(watch.expired());  // the scene's pointer is gone, the held one keeps it
  EXPECT_EQ(*held, 7);
  EXPECT_EQ(held.get(), watch.lock().get());

  engine::Shared<const int> moved = static_cast<engine::Shared<const int>&&>(held);
  EXPECT_FALSE(held);
  EXPECT_EQ(held.get(), nullptr);
  EXPECT_EQ(*moved, 7);

  moved = std::make_shared<const int>(8);  // a new target lets the old one go
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(*moved, 8);
  moved = nullptr;
  EXPECT_FALSE(moved);
  moved = std::shared_ptr<int>();  // an empty owner holds nothing
  EXPECT_FALSE(moved);
}

// The shared pointer a header holds without <memory>: it shares ownership exactly as the std::shared_ptr
// it was made from, whether copied, reassigned, emptied or handed back.
TEST(EngineShared, SharesOwnershipLikeASharedPointer) {
  struct Base {
    virtual ~Base() = default;
    int value = 1;
  };
  struct Derived : Base {
    explicit Derived(std::vector<int>* log) : ended(log) { value = 2; }
    ~Derived() override { ended->push_back(value); }
    std::vector<int>* ended;
  };
  std::vector<int> ended;
  std::weak_ptr<Derived> watch;
  {
    engine::Shared<Base> held;
    EXPECT_FALSE(held);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(held.To<std::shared_ptr<Base>>(), nullptr);
    auto made = std::make_shared<Derived>(&ended);
    watch = made;
    held = made;
    made.reset();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->value, 2);
    EXPECT_EQ(watch.use_count(), 1);
    engine::Shared<Base> copy = held;
    EXPECT_EQ(copy.get(), held.get());
    EXPECT_EQ(watch.use_count(), 2);
    std::shared_ptr<Base> back = copy.To<std::shared_ptr<Base>>();
    EXPECT_EQ(back.get(), held.get());
    EXPECT_EQ(watch.use_count(), 3);
    back.reset();
    held = nullptr;
    EXPECT_EQ(watch.use_count(), 1);
    const engine::Shared<Base>& same = copy;
    copy = same;  // itself: still held
    EXPECT_EQ(copy->value, 2);
    EXPECT_TRUE(ended.empty());
    copy = engine::Shared<Base>();  // the last owner gone
    EXPECT_EQ(ended, (std::vector<int>{2}));
    engine::Shared<const Base> readOnly = std::make_shared<Base>();  // as the shop's catalogues are held
    EXPECT_EQ(readOnly->value, 1);
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(ended, (std::vector<int>{2}));
}

}  // namespace
