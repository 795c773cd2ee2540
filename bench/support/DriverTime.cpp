// The wrappers behind DriverTime: each wrapped GL or EGL entry point calls the
// driver's own (__real_NAME, bound by the linker's --wrap) between two reads
// of the thread's CPU clock.

#include "bench/support/DriverTime.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <ctime>

namespace zb {
namespace {

// One counter per thread, so the wrappers add to it without locking and a reader sees only the
// calls its own thread made. Work a driver hands to threads of its own is not in it.
thread_local int64_t t_driverNanos = 0;

// Scope guard that charges its lifetime to the calling thread: a start of 5,000 ns and an end of
// 12,000 ns add 7,000. Two guards alive at once would count the inner span twice, so no wrapper
// here calls another wrapped entry point.
struct InDriver {
    int64_t start = DriverTime::threadCpuNanos();
    ~InDriver() { t_driverNanos += DriverTime::threadCpuNanos() - start; }
};

} // namespace

int64_t DriverTime::threadCpuNanos() {
    // The call's result is not checked; the zeroed struct makes a failed read give 0 instead of
    // stack garbage.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Widened before multiplying, so the product cannot overflow where time_t has 32 bits: 3 s and
    // 250 ns give 3,000,000,250.
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A running total that is never reset; callers take the difference of two readings on the same
// thread, as compareWithFloor does.
int64_t DriverTime::driverNanos() { return t_driverNanos; }

} // namespace zb

// The list here and the --wrap options in bench/CMakeLists.txt name the same
// entry points.
extern "C" {

// C linkage keeps these names unmangled, as --wrap needs to match them. The linker does not
// compare parameter types, so each declaration must repeat the GL or EGL signature exactly.
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void __real_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
void __real_glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                         GLint border, GLenum format, GLenum type, const void* pixels);
void __real_glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                            GLsizei height, GLenum format, GLenum type, const void* pixels);
void __real_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);
void __real_glClear(GLbitfield mask);
void __real_glFlush();
void __real_glFinish();
void __real_glUseProgram(GLuint program);
EGLBoolean __real_eglSwapBuffers(EGLDisplay display, EGLSurface surface);

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    zb::InDriver d;
    __real_glDrawElements(mode, count, type, indices);
}
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    zb::InDriver d;
    __real_glDrawArrays(mode, first, count);
}
void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    zb::InDriver d;
    __real_glBufferData(target, size, data, usage);
}
void __wrap_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    zb::InDriver d;
    __real_glBufferSubData(target, offset, size, data);
}
void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                         GLint border, GLenum format, GLenum type, const void* pixels) {
    zb::InDriver d;
    __real_glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
}
void __wrap_glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                            GLsizei height, GLenum format, GLenum type, const void* pixels) {
    zb::InDriver d;
    __real_glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
}
void __wrap_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    zb::InDriver d;
    __real_glReadPixels(x, y, width, height, format, type, pixels);
}
void __wrap_glClear(GLbitfield mask) {
    zb::InDriver d;
    __real_glClear(mask);
}
void __wrap_glFlush() {
    zb::InDriver d;
    __real_glFlush();
}
// The thread's CPU clock stands still while the thread sleeps, so waiting here for the rasteriser
// lengthens the frame's wall time but not this counter.
void __wrap_glFinish() {
    zb::InDriver d;
    __real_glFinish();
}
void __wrap_glUseProgram(GLuint program) {
    zb::InDriver d;
    __real_glUseProgram(program);
}
// The return value is computed before the guard is destroyed, so the whole swap falls inside the
// measured span.
EGLBoolean __wrap_eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    zb::InDriver d;
    return __real_eglSwapBuffers(display, surface);
}

} // extern "C"
