// Calls that may block, run where the program can give up on them.
#include "break_key.h"
#include "console/printing/BoundedCalls.h"
#include "fake_print_queues.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace amort {
namespace {

using std::chrono::milliseconds;
using Outcome = BoundedCalls::Outcome;

constexpr milliseconds generous{10000};
constexpr milliseconds brief{50};

TEST(BoundedCalls, CallsRunInOrderOnAThreadOfTheirOwn) {
    BoundedCalls calls;
    std::vector<int> made;
    std::thread::id where;
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(calls.run(
                      [&made, &where, call] {
                          made.push_back(call);
                          where = std::this_thread::get_id();
                      },
                      generous),
                  Outcome::returned);
    }
    EXPECT_EQ(made, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(where, std::this_thread::get_id());
}

TEST(BoundedCalls, WhatACallThrowsIsThrownToTheCaller) {
    BoundedCalls calls;
    EXPECT_THROW(calls.run([] { throw std::runtime_error("spooler"); }, generous),
                 std::runtime_error);
    EXPECT_EQ(calls.run([] {}, generous), Outcome::returned);
}

// A call that never returns by itself is given up on at its limit, and so is every later call; the
// calls' owner goes without waiting for it, and the call ends on its own once it can.
TEST(BoundedCalls, ACallThatBlocksIsGivenUpOnAtItsLimit) {
    auto gate = std::make_shared<Gate>();
    gate->close();
    auto later = std::make_shared<std::atomic<bool>>(false);
    {
        BoundedCalls calls;
        EXPECT_EQ(calls.run([gate] { gate->pass(); }, brief), Outcome::givenUp);
        EXPECT_EQ(calls.run([later] { *later = true; }, generous), Outcome::givenUp);
    }
    gate->open();
    EXPECT_FALSE(*later);
}

TEST(BoundedCalls, TheBreakKeyEndsTheWaitForACallThatBlocks) {
    auto gate = std::make_shared<Gate>();
    gate->close();
    BreakKey breakKey;
    breakKey.press();
    {
        BoundedCalls calls;
        EXPECT_THROW(calls.run([gate] { gate->pass(); }, generous, &breakKey), BreakRequested);
        EXPECT_EQ(calls.run([] {}, generous), Outcome::givenUp);
    }
    gate->open();
}

} // namespace
} // namespace amort
