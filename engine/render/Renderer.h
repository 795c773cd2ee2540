#pragma once
// The renderer: passes of queued drawing commands, executed with batching.
//
// A pass collects the commands that visits queue while it is the innermost open
// pass, sorts them stably by global z (queue order among equals) and executes
// them at its end with its own target, viewport and projection. The screen pass
// of a frame is open from beginFrame() to endFrame(); render textures push and
// pop passes of their own, which therefore execute at once when they end.
//
// Triangle and quad commands copy their vertices when queued (positions go
// through the given transform into pass space), so nodes may change right after
// their visit. Consecutive triangle commands with the same texture, program,
// uniform values and blend function are drawn with one draw call. Custom commands
// run a callback at their sorted place; they see the GL state the previous
// command left, and afterwards the renderer binds its own program, blend
// function, textures and buffers again, but leaves scissor, stencil, blend
// equation and viewport as the callback left them. The blend equation is reset
// to add at the start of every pass. Group commands keep a run of commands
// together at one place of the enclosing order (sorted among themselves).
// Render thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/GL.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderTypes.h"

namespace ze {

class GLProgram;
class Image;
class Texture2D;

class Renderer {
public:
    struct Stats {
        uint32_t drawCalls = 0;
        uint32_t vertices = 0;
        // Along the draw order of every pass executed: the drawn commands whose
        // texture, program, uniforms or blend function differ from those of
        // the command drawn before them, or that follow a custom command or
        // open a pass; the first drawn command of the frame is not counted.
        // Batching that works needs at most this many draw calls plus one.
        uint32_t stateChanges = 0;
    };

    // Where a pass draws.
    struct PassTarget {
        GLuint framebuffer = 0;
        Rect viewport;          // pixels
        Mat4 projection;        // pass space -> clip space
        int stencilBits = 0;    // 0 when the target has no stencil buffer
    };

    static Renderer* getInstance();

    // With a current context: loads extensions, makes buffers. Answers success.
    bool init();
    // Drops GL objects and queued work (the context is about to go).
    void shutdown();
    bool isInitialized() const { return initialized_; }

    // Vertex array objects when the extension exists; false forces the plain
    // buffer path (also when the extension exists).
    void setUseVertexArrayObjects(bool use);
    bool usesVertexArrayObjects() const { return useVAO_ && vao_ != 0; }
    // 32-bit indices where the extension exists; false forces 16-bit ones.
    void setUseWideIndices(bool use) { wideIndices_ = use && gl::hasExtension("GL_OES_element_index_uint"); }
    bool usesWideIndices() const { return wideIndices_; }

    // The screen: its frame buffer, the viewport in pixels, and the design space
    // shown over it.
    void setScreenTarget(GLuint framebuffer, int frameWidth, int frameHeight, const Rect& viewportPixels,
                         const Size& designSize, int stencilBits = 8);
    const PassTarget& getScreenTarget() const { return screen_; }
    int getFrameWidth() const { return frameWidth_; }
    int getFrameHeight() const { return frameHeight_; }
    void setClearColor(const Color4F& color) { clearColor_ = color; }

    // Opens the frame's screen pass (dropping anything queued outside a frame)
    // and resets the statistics.
    void beginFrame();
    // Executes the screen pass.
    void endFrame();
    bool isInFrame() const { return inFrame_; }

    // Pushes a pass; onBegin runs when it executes, after the target is bound
    // (clears go there). The pass executes at endPass().
    void beginPass(const PassTarget& target, std::function<void()> onBegin = nullptr);
    void endPass();
    // Open passes including the screen pass.
    size_t getPassDepth() const { return depth_; }

    // --- Queueing into the innermost open pass -----------------------------------
    // Quads: four vertices each. With a transform the positions go through it;
    // without, they are taken as pass-space positions.
    void addQuads(float globalZ, Texture2D* texture, GLProgram* program, const ProgramState* state,
                  const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t count, const Mat4* transform);
    void addTriangles(float globalZ, Texture2D* texture, GLProgram* program, const ProgramState* state,
                      const BlendFunc& blend, const V3F_C4B_T2F* vertices, size_t vertexCount,
                      const uint16_t* indices, size_t indexCount, const Mat4* transform);
    void addCustomCommand(float globalZ, std::function<void()> callback);
    // Commands queued until popGroup() are kept together at this place.
    void pushGroup(float globalZ);
    void popGroup();

    // Nothing to do: passes execute at their end. Pushes queued GL work.
    void flush();

    // --- For custom commands -----------------------------------------------------
    // The pass executing now (or the innermost open one).
    const PassTarget& getCurrentTarget() const;
    // Sets the GL viewport of the current pass again (after a scissor pair).
    void restoreViewport();
    // Forgets the cached GL state after code that called GL itself.
    void invalidateStateCache();
    // The stencil layers of the clipping nodes drawing now, in the executing
    // pass: how many, and the reference and mask the content test uses.
    struct StencilState {
        int depth = 0;
        GLuint ref = 0;
        GLuint mask = 0;
    };
    const StencilState& getStencilState() const { return stencil_; }
    void setStencilState(const StencilState& s) { stencil_ = s; }
    // While on, textured commands draw with the alpha-test program and this
    // threshold (stencil drawing of the clipping nodes).
    void setAlphaTestOverride(bool on, float threshold);
    // Current frame statistics; custom drawing may add its own.
    const Stats& getStats() const { return stats_; }
    void addStats(uint32_t drawCalls, uint32_t vertices);
    void resetStats() {
        stats_ = Stats();
        drawnSinceReset_ = false;
    }
    // The statistics of the last finished frame.
    const Stats& getLastFrameStats() const { return lastFrame_; }

    // Reads the screen's frame buffer as an image, top row first.
    Image* readScreenPixels();

private:
    struct Command;
    struct Group;
    struct Pass;
    struct Batch;

    Renderer();
    Pass& current();
    bool queueRefused();
    Group& currentGroup();
    void queueTriangles(float z, Texture2D* texture, GLProgram* program, const ProgramState* state,
                        const BlendFunc& blend, uint32_t vStart, uint32_t vCount, uint32_t iStart, uint32_t iCount);
    void execute(Pass& pass);
    void flatten(Pass& pass, uint32_t group, std::vector<const Command*>& out);
    void planBatches(Pass& pass);
    void upload(Pass& pass);
    void drawBatch(Pass& pass, const Batch& batch);
    void setVertexPointers(uint32_t baseVertex);

    bool initialized_ = false;
    bool useVAO_ = true;
    bool wideIndices_ = false;  // 32-bit indices (OES_element_index_uint)
    GLuint vbo_ = 0, ibo_ = 0, vao_ = 0;
    unsigned generation_ = 0;
    unsigned uploadSerial_ = 0;
    unsigned projectionSerial_ = 1;
    uint32_t pointerBase_ = 0xffffffffu;
    unsigned pointerUpload_ = 0;

    PassTarget screen_;
    int frameWidth_ = 0, frameHeight_ = 0;
    Color4F clearColor_{0, 0, 0, 1};
    std::vector<std::unique_ptr<Pass>> passes_;  // pool; [0, depth_) open
    size_t depth_ = 0;
    std::vector<Pass*> executing_;
    bool inFrame_ = false;

    StencilState stencil_;
    bool alphaTest_ = false;
    float alphaThreshold_ = 1;

    Stats stats_, lastFrame_;
    bool drawnSinceReset_ = false;  // a drawn command was counted since the statistics were reset
};

} // namespace ze
