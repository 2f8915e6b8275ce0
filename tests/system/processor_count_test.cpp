#include "system/ProcessorCount.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace amort {
namespace {

// Runs with the process limited to its first allowed core, as `taskset -c N` would start it,
// and gives the process its cores back afterwards.
class OneCore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::sched_getaffinity(0, sizeof all_, &all_), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &all_)) {
                CPU_SET(core, &one);
                break;
            }
        }
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    }
    void TearDown() override { ::sched_setaffinity(0, sizeof all_, &all_); }

    cpu_set_t all_{};
};

TEST_F(OneCore, IsOneWhenTheProcessMayRunOnOneCore) {
    EXPECT_EQ(availableCores(), 1);
}

} // namespace
} // namespace amort
