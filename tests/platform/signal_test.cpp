/*
 * Checks how a Signal treats a repeated handler name, and handlers that disconnect others or
 * destroy the signal during an emit.
 */
#include "platform/loop/signal.hpp"

#include <gtest/gtest.h>

#include <memory>

using platform::Signal;

TEST(SignalTest, SecondConnectOfSameNameChangesNothing) {
  Signal<int> signal;
  int first = 0, second = 0;
  EXPECT_TRUE(signal.connect("onThing", [&](int v) { first += v; }));
  EXPECT_FALSE(signal.connect("onThing", [&](int v) { second += v; }));
  signal.emit(2);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(signal.size(), 1u);
}

TEST(SignalTest, HandlerMayDisconnectItselfAndOthersDuringEmit) {
  Signal<> signal;
  int a = 0, b = 0;
  signal.connect("a", [&] {
    ++a;
    signal.disconnect("a");
    signal.disconnect("b");
  });
  signal.connect("b", [&] { ++b; });
  signal.emit();
  signal.emit();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);  // removed before its turn came
}

// A disconnect silences a handler still waiting its turn, but destroying the signal does not cut
// the emit short: "after" runs although the signal is already gone.
TEST(SignalTest, EmitterMayBeDestroyedByItsOwnHandler) {
  auto signal = std::make_unique<Signal<>>();
  int after = 0;
  signal->connect("destroy", [&] { signal.reset(); });
  signal->connect("after", [&] { ++after; });
  signal->emit();
  EXPECT_EQ(signal, nullptr);
  EXPECT_EQ(after, 1);  // handlers of the copy still run
}
