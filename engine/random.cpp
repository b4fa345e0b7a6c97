#include "engine/random.h"

#include <limits>

namespace eng {

// Both ranges are computed here rather than with the standard distributions, whose results differ between
// standard libraries: a seed must replay the same game everywhere.

int Random::int_range(int a, int b) {
    if (b <= a) return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % span;
    std::uint64_t v;
    do v = gen_();
    while (v >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(v % span));
}

float Random::real_range(float a, float b) {
    // 24 random bits over 2^24 - 1 steps reach both ends exactly.
    constexpr double steps = (1u << 24) - 1;
    double u = static_cast<double>(gen_() >> 40) / steps;
    double v = a + (static_cast<double>(b) - a) * u;
    return static_cast<float>(v);
}

}  // namespace eng
