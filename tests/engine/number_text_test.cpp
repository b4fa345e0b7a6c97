// The C stand-in for floating-point <charconv> (built here on purpose, whatever the library has) must
// give exactly what the standard functions give, since saves and records written by one build are read
// by the other.
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Includes both zeros, values that become subnormal as floats (1.17e-38, 1e-45) and 1e7, which at
// seven digits switches to exponent form, "1e+07".
const std::vector<double> kValues = {0.0,       -0.0,         1.0,      -1.0,  0.1,     0.5,
                                     1.0 / 3.0, 2.5e-7,       123.456,  1e7,   -9.99e6, 16777216.0,
                                     0.0123,    3.4028234e38, 1.17e-38, 1e-45, 12.75f,  0.30000001192092896,
                                     1e21};

std::string std_general(double v, int precision) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    // to_chars writes no terminating zero, so the returned end sets the length.
    return std::string(buf, end);
}

// Without a precision this gives the shortest digits that read back as the same double. Fixed form
// spells out the zeros, so 1e-45 takes 47 characters.
std::string std_fixed(double v) {
    static char buf[1500];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, end);
}

}  // namespace

TEST(NumberText, WritesAsTheStandardDoes) {
    for (double v : kValues) {
        SCOPED_TRACE(v);
        EXPECT_EQ(eng::general_text(static_cast<float>(v), 7), std_general(static_cast<float>(v), 7));
        EXPECT_EQ(eng::fixed_text(v), std_fixed(v));
    }
}

TEST(NumberText, ReadsAsTheStandardDoes) {
    // Some texts are read only in part: "1,5" stops at the comma and "1e" before the e. A leading
    // plus or space is refused, and 1e40 is out of range for a float.
    const std::vector<std::string> texts = {
        "0",   "-0",   "1.5", "12.75", "1e3",  "-2.5e-7", "3.4028236e38", "1e40",  "1e-50",
        ".5",  "5.",   "+1",  " 1",    "-",    "",        "abc",          "0x1p3", "1,5",
        "inf", "-nan", "1e",  "--1",   "7.0f", "1e-45"};
    for (const auto& t : texts) {
        SCOPED_TRACE("\"" + t + "\"");
        // A failed read leaves its target alone, so -42 must survive in both.
        float mine = -42.0f, theirs = -42.0f;
        auto a = eng::parse_float(t.data(), t.data() + t.size(), mine);
        auto b = std::from_chars(t.data(), t.data() + t.size(), theirs);
        EXPECT_EQ(a.ec, b.ec);
        EXPECT_EQ(a.ptr - t.data(), b.ptr - t.data());
        // NaN differs even from itself and needs its own check.
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(mine));
        } else {
            // -0 equals 0, so only the sign bit tells them apart.
            EXPECT_EQ(std::signbit(mine), std::signbit(theirs));
            EXPECT_EQ(mine, theirs);
        }
    }
}
