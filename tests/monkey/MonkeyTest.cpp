#include <gtest/gtest.h>

#include <iostream>

#include "tests/monkey/Monkey.h"

namespace {

class Monkey : public ::testing::TestWithParam<std::uint64_t> {};

// A short random run of the whole app per seed; the long form is the nykter_monkey program.
TEST_P(Monkey, KeepsEveryInvariantThroughARandomRun) {
    monkey::Options options;
    options.seed = GetParam();
    options.events = 700;
    options.checkEvery = 100;
    const monkey::Report report = monkey::run(options);
    std::cout << monkey::summary(report);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.events, options.events);
    EXPECT_GE(report.checks, options.events / options.checkEvery);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
