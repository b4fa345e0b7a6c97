#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The one generator of a scene. int_range excludes b; real_range includes both ends.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    int int_range(int a, int b);         // uniform in [a, b); returns a when b <= a
    float real_range(float a, float b);  // uniform in [a, b]

  private:
    std::mt19937_64 gen_;
};

}  // namespace eng
