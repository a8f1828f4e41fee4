#include <gtest/gtest.h>

#include <vector>

#include "engine/core/event.h"

namespace {

TEST(EventTest, RaisesInSubscriptionOrder) {
  engine::Event<int> e;
  std::vector<int> got;
  e.Subscribe([&](int v) { got.push_back(v); });
  e.Subscribe([&](int v) { got.push_back(v * 10); });
  e.Raise(3);
  EXPECT_EQ(got, (std::vector<int>{3, 30}));
}

TEST(EventTest, HandlerUnsubscribingItselfWhileRaised) {
  engine::Event<> e;
  int calls = 0;
  engine::EventToken self = 0;
  self = e.Subscribe([&] {
    ++calls;
    e.Unsubscribe(self);
  });
  e.Raise();
  e.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(e.Empty());
}

TEST(EventTest, HandlerUnsubscribingALaterOneSkipsItAtOnce) {
  engine::Event<> e;
  std::vector<char> got;
  engine::EventToken b = 0;
  e.Subscribe([&] {
    got.push_back('a');
    e.Unsubscribe(b);
  });
  b = e.Subscribe([&] { got.push_back('b'); });
  e.Subscribe([&] { got.push_back('c'); });
  e.Raise();
  EXPECT_EQ(got, (std::vector<char>{'a', 'c'}));
}

TEST(EventTest, HandlerAddedWhileRaisedWaitsForTheNextRaise) {
  engine::Event<> e;
  int inner = 0;
  e.Subscribe([&] { e.Subscribe([&] { ++inner; }); });
  e.Raise();
  EXPECT_EQ(inner, 0);
  e.Raise();
  EXPECT_EQ(inner, 1);
}

TEST(EventTest, NestedRaiseAndClearWhileRaised) {
  engine::Event<int> e;
  std::vector<int> got;
  e.Subscribe([&](int depth) {
    got.push_back(depth);
    if (depth == 0) e.Raise(1);
  });
  e.Subscribe([&](int depth) {
    got.push_back(100 + depth);
    if (depth == 1) e.Clear();
  });
  e.Raise(0);
  EXPECT_EQ(got, (std::vector<int>{0, 1, 101}));
  EXPECT_TRUE(e.Empty());
}

TEST(EventTest, UnknownTokensAreIgnored) {
  engine::Event<> e;
  e.Unsubscribe(0);
  e.Unsubscribe(12345);
  EXPECT_TRUE(e.Empty());
}

}  // namespace
