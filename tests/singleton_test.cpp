// SingletonSlot<T> (platform/core/singleton.h): who holds the slot under each lifetime rule, what happens to a
// later one, and that the slot empties with its holder and is filled again by the next one.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/singleton.h"

namespace k9 {
namespace {

// Claims the slot in Awake by the rule of the running case, and keeps what Claim answered.
class Holder : public Component {
 public:
  static inline SingletonSlot<Holder> slot;
  static inline SingletonRule rule = SingletonRule::TakeLast;
  static inline bool claims = true;
  bool held = false;
  void Awake() override {
    if (claims) held = slot.Claim(this, rule);
  }
};

Holder* Make(const char* name) { return GameObject::Create(name)->AddComponent<Holder>(); }

struct RuleCase {
  const char* name;
  SingletonRule rule;
  bool secondHolds;      // B, created while A holds the slot, takes it
  bool secondDestroyed;  // B destroys its own object
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class SingletonSlotTest : public ::testing::TestWithParam<RuleCase> {
 protected:
  void SetUp() override {
    Holder::rule = GetParam().rule;
    Holder::claims = true;
  }
  Engine engine;
};

TEST_P(SingletonSlotTest, FirstLaterEmptiedAndRefilled) {
  const RuleCase& c = GetParam();
  Holder* a = Make("A");
  EXPECT_TRUE(a->held) << "the first one always takes an empty slot";
  EXPECT_EQ(Holder::slot.get(), a);

  Holder* b = Make("B");
  EXPECT_EQ(b->held, c.secondHolds);
  EXPECT_EQ(Holder::slot.get(), c.secondHolds ? b : a);
  EXPECT_EQ(b->gameObject()->alive(), !c.secondDestroyed);
  EXPECT_TRUE(a->gameObject()->alive()) << "the one that loses the slot is never destroyed by it";
  engine.Frame();  // a destroyed B's memory goes here; the slot must not be left pointing at it
  EXPECT_EQ(Holder::slot.get(), c.secondHolds ? b : a);

  Holder* holder = Holder::slot.get();
  Destroy(holder->gameObject());
  EXPECT_EQ(Holder::slot.get(), nullptr) << "the slot reads as empty as soon as its holder is destroyed";
  EXPECT_FALSE(Holder::slot);
  engine.Frame();
  if (!c.secondHolds && !c.secondDestroyed) {
    // B is still alive but never claims again: the slot stays empty until someone asks.
    EXPECT_EQ(Holder::slot.get(), nullptr);
  }

  Holder* next = Make("C");
  EXPECT_TRUE(next->held) << "the next one fills the emptied slot";
  EXPECT_EQ(Holder::slot.get(), next);
  EXPECT_TRUE(next->gameObject()->alive());
}

INSTANTIATE_TEST_SUITE_P(Rules, SingletonSlotTest,
                         ::testing::Values(RuleCase{"TakeLast", SingletonRule::TakeLast, true, false},
                                           RuleCase{"KeepFirst", SingletonRule::KeepFirst, false, false},
                                           RuleCase{"KeepFirstDestroyLater", SingletonRule::KeepFirstDestroyLater,
                                                    false, true}),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// An accessor called before any holder claimed (its Awake has not run, or it never claims) finds the live one.
TEST(SingletonSlotFind, AnEmptySlotIsFilledByTheFirstLiveOneAndKeptAcrossScenesWhenAsked) {
  Engine engine;
  Holder::claims = false;
  EXPECT_EQ(Holder::slot.GetOrFind(true), nullptr) << "none in the scene";
  Holder* dormant = Make("Dormant");
  Holder* other = Make("Other");
  EXPECT_EQ(Holder::slot.get(), nullptr);
  EXPECT_EQ(Holder::slot.GetOrFind(true), dormant) << "the first live one in creation order";
  EXPECT_EQ(dormant->gameObject()->scene(), engine.persistentScene()) << "kept when the scene is replaced";
  EXPECT_NE(other->gameObject()->scene(), engine.persistentScene());
  EXPECT_EQ(Holder::slot.GetOrFind(true), dormant) << "held from then on";

  Destroy(dormant->gameObject());
  EXPECT_EQ(Holder::slot.GetOrFind(false), other) << "the next live one once the holder is gone";
  EXPECT_NE(other->gameObject()->scene(), engine.persistentScene()) << "left in its scene when not asked";
  Holder::claims = true;
}

}  // namespace
}  // namespace k9
