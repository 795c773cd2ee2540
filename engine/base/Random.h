#pragma once
// The engine's seedable process-wide random source. Render thread.

#include <cstdint>
#include <random>

namespace ze {

class Random {
public:
    static Random& instance();

    void seed(uint32_t s) { engine_.seed(s); }
    // Uniform in [0, 1).
    double uniform01();
    // Uniform in [-1, 1).
    double uniformSigned() { return uniform01() * 2.0 - 1.0; }
    // Uniform integer in [0, n); 0 when n <= 0.
    int nextInt(int n);
    // The raw 32-bit generator (std::rand replacement for the framework).
    uint32_t next() { return static_cast<uint32_t>(engine_()); }

private:
    std::mt19937 engine_{5489u};
};

} // namespace ze
