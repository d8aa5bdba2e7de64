#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/signal.h"

namespace velt {
namespace {

using Calls = std::vector<std::string>;

TEST(Signal, TellsEachListenerInTheOrderTheySubscribed) {
    Signal<int> s;
    Calls calls;
    s.subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    int b = s.subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    s.subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    s.notify(1);
    s.unsubscribe(b);
    s.unsubscribe(b);  // twice is harmless
    s.notify(2);
    EXPECT_EQ(calls, (Calls{"a1", "b1", "c1", "a2", "c2"}));
}

// What a listener does to the list while it is being told.
TEST(Signal, ChangesDuringANotification) {
    // "a" acts on the list during the first notification; "b" and "c" follow it.
    for (const char* action : {"removes the next", "removes itself", "adds one", "removes all"}) {
        SCOPED_TRACE(action);
        Signal<> s;
        Calls calls;
        int a = 0, b = 0, c = 0;
        bool done = false;
        a = s.subscribe([&] {
            calls.push_back("a");
            if (done) return;
            done = true;
            std::string what = action;
            if (what == "removes the next") s.unsubscribe(b);
            if (what == "removes itself") s.unsubscribe(a);
            if (what == "adds one") s.subscribe([&] { calls.push_back("d"); });
            if (what == "removes all") {
                s.unsubscribe(a);
                s.unsubscribe(b);
                s.unsubscribe(c);
            }
        });
        b = s.subscribe([&] { calls.push_back("b"); });
        c = s.subscribe([&] { calls.push_back("c"); });
        s.notify();
        calls.push_back("|");
        s.notify();
        std::string what = action;
        if (what == "removes the next") EXPECT_EQ(calls, (Calls{"a", "c", "|", "a", "c"}));
        if (what == "removes itself") EXPECT_EQ(calls, (Calls{"a", "b", "c", "|", "b", "c"}));
        if (what == "adds one") EXPECT_EQ(calls, (Calls{"a", "b", "c", "|", "a", "b", "c", "d"}));
        if (what == "removes all") EXPECT_EQ(calls, (Calls{"a", "|"}));
    }
}

// A listener closing the window that owns the signal: the rest are not told of a dead object.
TEST(Signal, AListenerMayDestroyTheSignal) {
    auto s = std::make_unique<Signal<>>();
    Calls calls;
    s->subscribe([&] {
        calls.push_back("a");
        s.reset();
    });
    s->subscribe([&] { calls.push_back("b"); });
    s->notify();
    EXPECT_EQ(calls, Calls{"a"});
    EXPECT_EQ(s, nullptr);
}

// The listener's own captures live until it returns, even when it unsubscribes itself first.
TEST(Signal, AListenerThatUnsubscribesItselfKeepsItsCapturesUntilItReturns) {
    Signal<> s;
    auto text = std::make_shared<std::string>("kept");
    std::weak_ptr<std::string> watch = text;
    std::string seen;
    int token = 0;
    token = s.subscribe([&, text] {
        s.unsubscribe(token);
        seen = *text;
    });
    text.reset();
    s.notify();
    EXPECT_EQ(seen, "kept");
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace velt
