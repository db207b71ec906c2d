// Events: subscription order, changes during a raise, and subscribers that are gone.
#include "platform/scene/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace sky {
namespace {

// Checks how an Event delivers raises to component methods and bound lambdas. Listeners and
// lambdas append short lines such as "a=1" to calls, and most tests compare that log with the
// exact expected order. The events and logs that handlers need sit at namespace level, because the
// handlers change or read them from inside a raise. The fixture empties calls and changed before a
// test, so one test's subscriptions cannot reach the next. Destroying an object takes effect in
// World::Step, so a test steps once before it expects a subscriber to be gone.
std::vector<std::string> calls;
Event<int> changed;

class Listener : public Component {
 public:
  // The target of dropOther and addOther; it has to be set before either flag is, since OnChanged
  // passes it straight to the event.
  Listener* other = nullptr;
  bool dropSelf = false, dropOther = false, addOther = false;

  // Logs first and changes subscriptions afterwards, so a listener that drops itself still leaves
  // its line for the current raise. The three flags are checked again on each call, so a flag left
  // on repeats its change in the next raise.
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
  Listener& Make(const char* name) { return world.Scene().CreateObject(name).AddComponent<Listener>(); }
  World world;
};

TEST_F(EventTest, RaisesInSubscriptionOrderAndUnsubscribeRemovesThatPairOnly) {
  changed.Raise(0);  // nobody listens: nothing happens
  Listener& a = Make("a");
  Listener& b = Make("b");
  // b subscribes before a although a was created first, so the expected log can tell subscription
  // order from creation order.
  changed.Subscribe(&b, &Listener::OnChanged);
  changed.Subscribe(&a, &Listener::OnChanged);
  changed.Subscribe(&a, &Listener::OnOther);
  changed.Raise(1);
  // Removes one pair of object and method. a stays subscribed through OnOther, which is why
  // "a.other" still follows "b=2" in the second raise.
  changed.Unsubscribe(&a, &Listener::OnChanged);
  changed.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"b=1", "a=1", "a.other", "b=2", "a.other"}));
}

// Runs each case through two raises: the first makes the change from inside a handler, the second
// shows its effect. When a drops b, the log is a=1, b=1, a=2: b still hears the raise in progress
// and is missing from the next.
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
    // A new world for each case gives listeners with their flags off. The previous case's
    // listeners died with their world, so changed is cleared before it is raised again.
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
    // Stops b from subscribing c a second time during the second raise.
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
  // Destroy only marks the object; the component is gone after this frame ends. No one
  // unsubscribes a, so the event itself has to notice that its subscriber no longer exists.
  world.Step(1.0f / 60);
  changed.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"b=7"}));
}

std::vector<std::string> traced;

TEST_F(EventTest, NamedEventsAreReportedOnEveryRaiseAndUnnamedOnesNever) {
  traced.clear();
  // The hook is shared by the whole process. It receives a view of the name, and emplace_back
  // copies the text into traced, so the log does not depend on how long the view stays valid.
  detail::EventTraceHook() = [](std::string_view name) { traced.emplace_back(name); };
  Event<> started("GameManager.LevelStartedEvent");
  Event<> quiet;
  started.Raise();  // no subscribers: still an observable raise
  quiet.Raise();
  started.Raise();
  // Removing the hook stops the reports, so the third raise of started adds no line, and no later
  // test is traced by accident.
  detail::EventTraceHook() = nullptr;
  started.Raise();
  EXPECT_EQ(traced, (std::vector<std::string>{"GameManager.LevelStartedEvent",
                                              "GameManager.LevelStartedEvent"}));
}

}  // namespace
}  // namespace sky
