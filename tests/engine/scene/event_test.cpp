// Events: subscription order, changes during a raise, subscribers that are gone, bound handlers
// and tokens.
#include "engine/scene/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"

namespace sky {
namespace {

std::vector<std::string> calls;
Event<int> changed;

class Listener : public Component {
 public:
  Listener* other = nullptr;
  bool dropSelf = false, dropOther = false, addOther = false;

  void OnChanged(int value) {
    calls.push_back(Name() + "=" + std::to_string(value));
    if (dropSelf) changed.Unsubscribe(this, &Listener::OnChanged);
    if (dropOther) changed.Unsubscribe(other, &Listener::OnChanged);
    if (addOther) changed.Subscribe(other, &Listener::OnChanged);
  }
  void OnOther(int) { calls.push_back(Name() + ".other"); }
};

class EventTest : public testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    changed.Clear();
  }
  void TearDown() override { changed.Clear(); }
  Listener& Make(const char* name) {
    return world.Scene().CreateObject(name).AddComponent<Listener>();
  }
  World world;
};

TEST_F(EventTest, RaisesInSubscriptionOrderAndUnsubscribeRemovesThatPairOnly) {
  changed.Raise(0);  // nobody listens: nothing happens
  Listener& a = Make("a");
  Listener& b = Make("b");
  changed.Subscribe(&b, &Listener::OnChanged);
  changed.Subscribe(&a, &Listener::OnChanged);
  changed.Subscribe(&a, &Listener::OnOther);
  changed.Raise(1);
  changed.Unsubscribe(&a, &Listener::OnChanged);
  changed.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"b=1", "a=1", "a.other", "b=2", "a.other"}));
}

TEST_F(EventTest, ChangesDuringARaiseApplyFromTheNextRaise) {
  struct Case {
    const char* what;
    void (*setup)(Listener& a, Listener& b, Listener& c);
    std::vector<std::string> expected;  // two raises
  };
  const Case cases[] = {
      {"a drops itself",
       [](Listener& a, Listener&, Listener&) { a.dropSelf = true; },
       {"a=1", "b=1", "b=2"}},
      {"a drops b, still called in this raise",
       [](Listener& a, Listener& b, Listener&) {
         a.dropOther = true;
         a.other = &b;
       },
       {"a=1", "b=1", "a=2"}},
      {"b adds c, first called in the next raise",
       [](Listener&, Listener& b, Listener& c) {
         b.addOther = true;
         b.other = &c;
       },
       {"a=1", "b=1", "a=2", "b=2", "c=2"}},
  };
  for (const Case& c : cases) {
    World w;
    calls.clear();
    changed.Clear();
    Listener& a = w.Scene().CreateObject("a").AddComponent<Listener>();
    Listener& b = w.Scene().CreateObject("b").AddComponent<Listener>();
    Listener& cc = w.Scene().CreateObject("c").AddComponent<Listener>();
    changed.Subscribe(&a, &Listener::OnChanged);
    changed.Subscribe(&b, &Listener::OnChanged);
    c.setup(a, b, cc);
    changed.Raise(1);
    b.addOther = false;
    changed.Raise(2);
    EXPECT_EQ(calls, c.expected) << c.what;
  }
}

TEST_F(EventTest, DestroyedSubscriberIsSkipped) {
  Listener& a = Make("a");
  Listener& b = Make("b");
  changed.Subscribe(&a, &Listener::OnChanged);
  changed.Subscribe(&b, &Listener::OnChanged);
  world.Scene().Destroy(a.Object());
  world.Step(1.0f / 60);
  changed.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"b=7"}));
}

// A platform that hears about each of its enemies through the enemy's own event.
class Enemy : public Component {
 public:
  Event<int> hit;
};
class Platform : public Component {
 public:
  void OnEnemyHit(Enemy* enemy, int damage) {
    calls.push_back(Name() + ":" + enemy->Name() + "-" + std::to_string(damage));
  }
  void OnEnemyHitRef(Enemy& enemy, int damage) {
    calls.push_back(Name() + "&" + enemy.Name() + "-" + std::to_string(damage));
  }
};

TEST_F(EventTest, BoundSubscriberIsSkippedOnceItsOwnerOrBoundComponentIsGone) {
  struct Case {
    const char* what;
    bool killPlatform, killEnemy;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"both alive", false, false, {"p:e-1", "p&e-1", "bound:e-1", "p:e-2", "p&e-2", "bound:e-2"}},
      {"platform (target, owner) gone", true, false, {"p:e-1", "p&e-1", "bound:e-1"}},
      // The lambda's own handle reads as none; only its owner decides whether it runs.
      {"enemy (bound value) gone", false, true, {"p:e-1", "p&e-1", "bound:e-1", "bound:none-2"}},
  };
  for (const Case& c : cases) {
    World w;
    calls.clear();
    Platform& platform = w.Scene().CreateObject("p").AddComponent<Platform>();
    Enemy& enemy = w.Scene().CreateObject("e").AddComponent<Enemy>();
    // The event lives on past both, as a long-lived one would.
    Event<int> hits;
    hits.Subscribe(&platform, &Platform::OnEnemyHit, &enemy);
    hits.Subscribe(&platform, &Platform::OnEnemyHitRef, enemy);  // by reference: weak all the same
    Ref<Enemy> seen(enemy);
    hits.Bind(&platform, [seen](int damage) {
      calls.push_back("bound:" + (seen ? seen->Name() : std::string("none")) + "-" +
                      std::to_string(damage));
    });
    hits.Raise(1);
    if (c.killPlatform) w.Scene().Destroy(platform.Object());
    if (c.killEnemy) w.Scene().Destroy(enemy.Object());
    w.Step(1.0f / 60);
    hits.Raise(2);
    EXPECT_EQ(calls, c.expected) << c.what;
  }
}

std::vector<EventToken> tokens;
Event<int>* tokenEvent = nullptr;

TEST_F(EventTest, TokenUnsubscribesItsOwnSubscriptionEvenDuringARaise) {
  Listener& a = Make("a");
  Listener& b = Make("b");
  tokens.clear();
  tokenEvent = &changed;
  // a's bound handler drops b's method subscription by its token, then its own.
  tokens.push_back(changed.Bind(&a, [](int v) {
    calls.push_back("a=" + std::to_string(v));
    tokenEvent->Unsubscribe(tokens[1]);
    tokenEvent->Unsubscribe(tokens[0]);
  }));
  tokens.push_back(changed.Subscribe(&b, &Listener::OnChanged));
  changed.Subscribe(&b, &Listener::OnChanged);  // the same pair again: its token is not used
  changed.Raise(1);  // b's first subscription still hears this raise, as with Unsubscribe
  changed.Raise(2);
  changed.Unsubscribe(tokens[0]);  // used already: nothing happens
  changed.Unsubscribe(EventToken{});
  changed.Raise(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"a=1", "b=1", "b=1", "b=2", "b=3"}));
  EXPECT_EQ(changed.SubscriberCount(), 1u);

  // Another event's token names nothing here, however the two were numbered.
  Event<int> first, second;
  const EventToken fromFirst = first.Subscribe(&b, &Listener::OnOther);
  second.Subscribe(&b, &Listener::OnOther);
  second.Unsubscribe(fromFirst);
  EXPECT_EQ(second.SubscriberCount(), 1u);
}

// A token carries its subscription's stamp as an index and a generation; the stamp must come
// back whole past the 32-bit wrap, and no stamp may give the token that names none.
TEST(EventTokenStamp, EveryStampRoundTripsAndNamesSomething) {
  const uint64_t stamps[] = {1, 2, 0xFFFFFFFFull, 1ull << 32, (1ull << 32) + 1, (3ull << 32) + 7};
  for (const uint64_t stamp : stamps) {
    const EventToken token = detail::TokenOfStamp(stamp);
    EXPECT_TRUE(token) << stamp;
    EXPECT_EQ(detail::StampOfToken(token), stamp);
    EXPECT_NE(token, detail::TokenOfStamp(stamp + 1)) << stamp;
  }
}

std::vector<std::string> traced;

TEST_F(EventTest, NamedEventsAreReportedOnEveryRaiseAndUnnamedOnesNever) {
  traced.clear();
  detail::EventTraceHook() = [](std::string_view name) { traced.emplace_back(name); };
  Event<> started("GameManager.LevelStartedEvent");
  Event<> quiet;
  started.Raise();  // no subscribers: still an observable raise
  quiet.Raise();
  started.Raise();
  detail::EventTraceHook() = nullptr;
  started.Raise();
  EXPECT_EQ(traced, (std::vector<std::string>{"GameManager.LevelStartedEvent",
                                              "GameManager.LevelStartedEvent"}));
}

}  // namespace
}  // namespace sky
