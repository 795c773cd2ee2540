#pragma once
// OpenGL ES 2 headers and the few extension entry points the renderer uses.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace ze {
namespace gl {

// Vertex array objects (OES_vertex_array_object); null when the extension is absent.
extern PFNGLGENVERTEXARRAYSOESPROC genVertexArrays;
extern PFNGLBINDVERTEXARRAYOESPROC bindVertexArray;
extern PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays;

// Loads the extension entry points of the current context and records the
// extensions. Render thread, with a current context.
void loadExtensions();
bool hasExtension(const char* name);
bool hasVertexArrayObjects();

// Bumped whenever a GL context is destroyed: objects holding GL names made under
// an older context skip their delete calls.
unsigned contextGeneration();
void bumpContextGeneration();
// True while a context made by the engine is current on the render thread.
bool contextAlive();
void setContextAlive(bool alive);

// Logs and clears pending GL errors; answers whether there were any.
bool checkError(const char* where);

} // namespace gl
} // namespace ze
