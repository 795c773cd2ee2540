/*
 * Keeps the process-wide facts about the current GL context: its extension list, the vertex array
 * entry points, whether it is alive and its generation number. loadExtensions() must run again for
 * each new context before the queries mean anything.
 */
#include "engine/render/GL.h"

#include <EGL/egl.h>

#include <atomic>
#include <cstring>
#include <string>

#include "engine/base/Log.h"

namespace ze {
namespace gl {

PFNGLGENVERTEXARRAYSOESPROC genVertexArrays = nullptr;
PFNGLBINDVERTEXARRAYOESPROC bindVertexArray = nullptr;
PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;

namespace {
std::string g_extensions;
// Starts at 1, so an object whose stored generation is still 0 does not match the first context.
std::atomic<unsigned> g_generation{1};
std::atomic<bool> g_alive{false};
} // namespace

void loadExtensions() {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The blanks at both ends let hasExtension() search for whole words, the first and last
    // included. Otherwise GL_OES_texture_float would be found inside GL_OES_texture_float_linear.
    g_extensions = ext ? std::string(" ") + ext + " " : std::string();
    genVertexArrays = nullptr;
    bindVertexArray = nullptr;
    deleteVertexArrays = nullptr;
    if (hasExtension("GL_OES_vertex_array_object")) {
        genVertexArrays = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
        bindVertexArray = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
        deleteVertexArrays =
            reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
        // All three or none: hasVertexArrayObjects() looks at one pointer only and speaks for the
        // set.
        if (!genVertexArrays || !bindVertexArray || !deleteVertexArrays) {
            genVertexArrays = nullptr;
            bindVertexArray = nullptr;
            deleteVertexArrays = nullptr;
        }
    }
}

bool hasExtension(const char* name) {
    if (g_extensions.empty()) return false;
    std::string needle = std::string(" ") + name + " ";
    return g_extensions.find(needle) != std::string::npos;
}

bool hasVertexArrayObjects() { return genVertexArrays != nullptr; }

unsigned contextGeneration() { return g_generation.load(); }
void bumpContextGeneration() { g_generation.fetch_add(1); }
bool contextAlive() { return g_alive.load(); }
void setContextAlive(bool alive) { g_alive.store(alive); }

bool checkError(const char* where) {
    bool any = false;
    // glGetError returns one recorded error per call, hence the loop; the limit stops it if errors
    // never run out.
    for (int i = 0; i < 16; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        any = true;
        ZE_ERROR("GL error 0x%04x in %s", e, where);
    }
    return any;
}

} // namespace gl
} // namespace ze
