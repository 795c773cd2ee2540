#pragma once
// The render thread's CPU time spent inside the GL driver, for benchmarks that
// report the engine's own share of a frame.
//
// A benchmark program linked with zoo_bench_driver_time() (bench/CMakeLists.txt)
// has its heavy GL and EGL entry points (draws, buffer and texture uploads,
// clears, read-backs, flush, finish, present, program switches) routed
// through wrappers that add the calling thread's CPU time inside the driver to
// a per-thread counter. The engine's share of a frame is then the thread's CPU
// time over the frame less that counter's growth. The lighter state calls
// (bindings, uniforms, enables) are not wrapped: their few microseconds count
// as the engine's, so the figure errs on the high side.

#include <cstdint>

namespace zb {

class DriverTime {
public:
    // CPU time of the calling thread, in nanoseconds.
    static int64_t threadCpuNanos();
    // CPU time the calling thread has spent inside the wrapped GL and EGL
    // calls since it started, in nanoseconds.
    static int64_t driverNanos();
};

} // namespace zb
