// Random helpers over many seeded draws: every value inside its range, every
// value of a small range drawn, never the excluded upper bound; the
// probability test's edges and rate; shuffles; YHUtil's inclusive ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "engine/base/Random.h"
#include "helpers/YHUtil.h"
#include "helpers/ZK.h"

namespace {

// Enough draws that a missing value means a fault rather than bad luck: with the six values of
// getRandomInt(6), one given value stays away with a chance of (5/6)^4000, which is practically
// zero.
constexpr int kDraws = 4000;

// Every draw within [lo, hi] and, for small ranges, every value drawn.
void expectRange(const char* what, const std::function<int()>& draw, int lo, int hi) {
    SCOPED_TRACE(what);
    std::set<int> seen;
    for (int i = 0; i < kDraws; ++i) {
        const int v = draw();
        // A value out of range ends this helper at once, so a broken range reports one failure
        // instead of thousands, and the caller still goes on to its next row.
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        seen.insert(v);
    }
    // The difference is taken in long because INT_MAX - INT_MIN does not fit in an int. Wide
    // ranges get the bounds check only, since 4000 draws cannot visit every value; past this test
    // hi - lo + 1 is at most 50, so plain int is enough.
    if (static_cast<long>(hi) - lo < 50) {
        EXPECT_EQ(seen.size(), static_cast<size_t>(hi - lo + 1));
    }
}

// Both generators are seeded again before each test, so the draws repeat from run to run and don't
// depend on which tests ran earlier.
class RandomHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ze::Random::instance().seed(20240);
        srand48(20240);
    }
};

TEST_F(RandomHelpersTest, IntegerRangesLeaveOutTheLargerBound) {
    struct Row {
        const char* what;
        std::function<int()> draw;
        // Both ends are inclusive here, even for helpers that leave out their larger bound:
        // random_range_0_to(3, 7) is listed as 3, 6.
        int lo, hi;
    } rows[] = {
        {"0_to(5, 5) is 5", [] { return ZK::random_range_0_to(5, 5); }, 5, 5},
        {"0_to(3, 7)", [] { return ZK::random_range_0_to(3, 7); }, 3, 6},
        {"0_to(7, 3)", [] { return ZK::random_range_0_to(7, 3); }, 3, 6},
        {"0_to(-4, 2): negative bounds count as 0", [] { return ZK::random_range_0_to(-4, 2); }, 0, 1},
        {"0_to(-4, -9)", [] { return ZK::random_range_0_to(-4, -9); }, 0, 0},
        {"int(-3, 2)", [] { return ZK::random_range_int(-3, 2); }, -3, 1},
        {"int(2, -3)", [] { return ZK::random_range_int(2, -3); }, -3, 1},
        {"int over the whole int range", [] { return ZK::random_range_int(INT_MIN, INT_MAX); }, INT_MIN, INT_MAX - 1},
        {"sign(INT_MIN, 0)", [] { return ZK::random_sign_A_to_B(INT_MIN, 0); }, -(INT_MAX - 1), INT_MAX - 1},
        {"YH between(3, 5), both included", [] { return YHUtil::getRandomIntBetween(3, 5); }, 3, 5},
        {"YH between(-2, -2)", [] { return YHUtil::getRandomIntBetween(-2, -2); }, -2, -2},
        {"YH between(5, 2) answers a", [] { return YHUtil::getRandomIntBetween(5, 2); }, 5, 5},
        {"YH between(3, 2) answers a", [] { return YHUtil::getRandomIntBetween(3, 2); }, 3, 3},
        {"YH between over the whole int range", [] { return YHUtil::getRandomIntBetween(INT_MIN, INT_MAX); }, INT_MIN,
         INT_MAX},
        {"YH int(6)", [] { return YHUtil::getRandomInt(6); }, 0, 5},
        {"YH int(0)", [] { return YHUtil::getRandomInt(0); }, 0, 0},
    };
    for (const Row& r : rows) expectRange(r.what, r.draw, r.lo, r.hi);
    // A signed range: 2 .. 4 and its negatives, each turning up.
    std::set<int> signed_;
    // expectRange can't describe this result, because the range has a hole: -1, 0 and 1 must not
    // turn up. Comparing the whole set catches both a stray value and a missing one.
    for (int i = 0; i < kDraws; ++i) signed_.insert(ZK::random_sign_A_to_B(-2, 5));
    EXPECT_EQ(signed_, (std::set<int>{-4, -3, -2, 2, 3, 4}));
}

TEST_F(RandomHelpersTest, SingleDigitFractionsFollowTheirRules) {
    struct Row {
        const char* what;
        std::function<float()> draw;
        std::set<int> tenths;  // the values times 10^places
        int places;
    } rows[] = {
        {"single(10, 1): 0.1 .. 0.9", [] { return ZK::random_single_float_number(10, 1); }, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
        {"single(30, 1): capped at 10", [] { return ZK::random_single_float_number(30, 1); }, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
        {"single(1, 1) is 0.1", [] { return ZK::random_single_float_number(1, 1); }, {1}, 1},
        {"single(0, 1) is 0", [] { return ZK::random_single_float_number(0, 1); }, {0}, 1},
        {"single(3, 2): 0.01, 0.02", [] { return ZK::random_single_float_number(3, 2); }, {1, 2}, 2},
        {"A_to_B(7, 10, 1): 0.7 .. 0.9", [] { return ZK::random_single_float_number_A_to_B(7, 10, 1); }, {7, 8, 9}, 1},
        {"A_to_B(12, -5, 1): clamped to 0 .. 10", [] { return ZK::random_single_float_number_A_to_B(12, -5, 1); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
        {"A_to_B(4, 4, 0) is 4", [] { return ZK::random_single_float_number_A_to_B(4, 4, 0); }, {4}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::set<int> seen;
        // Rounding is needed because most tenths aren't exact in a float: 0.7f times 10 is about
        // 6.9999999, which a bare cast would cut to 6.
        for (int i = 0; i < 2000; ++i) seen.insert(static_cast<int>(std::lround(r.draw() * std::pow(10, r.places))));
        EXPECT_EQ(seen, r.tenths);
    }
    // Equal bounds fix the digit at 9, so the outcome doesn't hang on the draw; 9 / 10^1000 lies
    // far below the smallest positive float, about 1.4e-45.
    EXPECT_EQ(ZK::random_single_float_number_A_to_B(9, 9, 1000), 0.0f) << "many divisions end at 0";
}

TEST_F(RandomHelpersTest, ProbabilityEdgesAndRate) {
    struct Row {
        int k, n;
        bool always;
        bool never;
    } rows[] = {
        {0, 5, false, true}, {1, 0, false, true}, {-1, -1, false, true},
        {5, 5, true, false}, {7, 5, true, false},
    };
    // In {1, 0} and {-1, -1} k is not below n, yet false is expected: the rule for non-positive
    // numbers comes before "k >= n is certain".
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.k << " in " << r.n);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(ZK::random_probability(r.k, r.n), r.always);
    }
    struct Rate {
        int k, n;
    } rates[] = {{1, 2}, {25, 100}, {3, 1000}, {1, 3}, {5, 2000000}};
    for (const Rate& r : rates) {
        SCOPED_TRACE(testing::Message() << r.k << " in " << r.n);
        const int draws = r.n > 1000 ? 200 : 4000;
        int hits = 0;
        for (int i = 0; i < draws; ++i) hits += ZK::random_probability(r.k, r.n) ? 1 : 0;
        const double p = static_cast<double>(r.k) / r.n;
        // The margin is four standard deviations of the measured rate. For 1 in 2 over 4000 draws
        // that is about 0.032, so 1874 to 2126 hits pass; for 5 in 2000000 over 200 draws a single
        // hit, a rate of 0.005, already fails.
        EXPECT_NEAR(static_cast<double>(hits) / draws, p, 4 * std::sqrt(p * (1 - p) / draws) + 1e-9);
    }
}

TEST_F(RandomHelpersTest, ShufflesKeepTheEntriesAndLeaveShortListsAlone) {
    std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    ZK::upsetVector(list, 1000);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The list started in ascending order, so its sorted copy equals the starting order.
    EXPECT_NE(list, sorted) << "1000 swaps move something (seeded)";

    // One entry: unchanged, and no number drawn.
    std::vector<int> one{42};
    ze::Random::instance().seed(7);
    // Peeks at the first number after this seed, then seeds again to rewind. If either short list
    // used up a number, the final next() would return a later one.
    const uint32_t expected = ze::Random::instance().next();
    ze::Random::instance().seed(7);
    ZK::upsetVector(one, 1000);
    std::vector<int> none;
    ZK::upsetVector(none, 10);
    EXPECT_EQ(one, std::vector<int>{42});
    EXPECT_EQ(ze::Random::instance().next(), expected);

    float f = 1.5f;
    ZK::correct_0_to_1(f);
    EXPECT_EQ(f, 1.0f);
    // Each component is clamped by itself: -0.5 rises to 0 while 0.25 stays.
    ze::Vec2 p(-0.5f, 0.25f);
    ZK::correct_0_to_1(p);
    EXPECT_EQ(p, ze::Vec2(0, 0.25f));
}

} // namespace
