/*
 * Collects drawing per pass and turns it into few GL draw calls. beginPass and endPass work a
 * stack whose bottom entry is the screen; addQuads, addTriangles and addCustomCommand store
 * vertices and callbacks in the top pass for later. endPass and endFrame call execute, which
 * flattens the groups into draw order, plans batches, uploads the data and draws. One vertex and
 * one index buffer serve all passes, so a pass run from another pass's custom command makes the
 * outer one upload again. Until init has succeeded, passes are collected and discarded undrawn.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstddef>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Texture2D.h"

namespace ze {

namespace {
// Keeps the indices of a batch, 0 to 65534 at most, within 16 bits for contexts without 32-bit
// index support.
constexpr uint32_t kMaxBatchVertices = 65535;
// Put into pointerBase_ to say that the attribute pointers are unknown, which makes the next
// setVertexPointers set them again.
constexpr uint32_t kNoBase = 0xffffffffu;
} // namespace

// One queued entry of a group. Triangle commands refer to ranges in the pass's vertices and
// indices, where the indices count from the command's own first vertex; custom and group commands
// use only z and index. The RefPtr members keep texture and program alive until the pass is reset.
struct Renderer::Command {
    enum Type : uint8_t { Triangles, Custom, Group } type = Triangles;
    float z = 0;
    uint32_t index = 0;  // custom or group index
    GLuint textureName = 0;
    RefPtr<Texture2D> texture;
    RefPtr<GLProgram> program;
    std::shared_ptr<const UniformSet> uniforms;
    BlendFunc blend;
    // Opaque texels under opaque vertex colours with the standard program.
    bool opaque = false;
    uint32_t vStart = 0, vCount = 0, iStart = 0, iCount = 0;
    // Bounds of the vertices in pass space.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Boxes that merely touch do not overlap: x ranges 0 to 10 and 10 to 20 give false, so
    // neighbouring tiles do not block each other's batching.
    bool overlaps(const Command& o) const {
        return !(o.maxX <= minX || maxX <= o.minX || o.maxY <= minY || maxY <= o.minY);
    }
    // Decides whether two commands can share a draw call. Uniform sets are compared by pointer
    // first and by content only when the pointers differ; a null set equals only another null one.
    bool sameState(const Command& o) const {
        return textureName == o.textureName && program.get() == o.program.get() && blend == o.blend &&
               (uniforms == o.uniforms || (uniforms && o.uniforms && uniforms->equals(*o.uniforms)));
    }
};

struct Renderer::Group {
    std::vector<Command> commands;
};

// One draw call or one custom callback. first stands for the state of the whole batch, and vStart
// and iStart are positions in drawVertices and drawIndices, not in the vectors the commands were
// queued into.
struct Renderer::Batch {
    bool custom = false;
    uint32_t customIndex = 0;
    const Command* first = nullptr;
    std::vector<const Command*> commands;
    bool opaque = true;
    uint32_t vStart = 0, vCount = 0, iStart = 0, iCount = 0;
};

// Everything queued for one target, plus the working vectors of its execution. Pass objects are
// reused by stack level. Group 0 is the root, and openGroups ends with the group that receives new
// commands.
struct Renderer::Pass {
    PassTarget target;
    std::function<void()> onBegin;
    std::vector<V3F_C4B_T2F> vertices;
    std::vector<uint16_t> indices;
    std::vector<std::function<void()>> customs;
    std::vector<Group> groups;
    size_t groupsUsed = 0;
    std::vector<uint32_t> openGroups;
    // Execution scratch, kept for its capacity.
    std::vector<const Command*> order;
    std::vector<Batch> batches;  // [0, batchCount) in use; kept for their capacity
    size_t batchCount = 0;
    std::vector<V3F_C4B_T2F> drawVertices;
    std::vector<uint32_t> drawIndices;     // into drawVertices
    std::vector<uint16_t> shortIndices;    // per batch, without 32-bit index support
    unsigned uploadSerial = 0;

    void reset() {
        onBegin = nullptr;
        vertices.clear();
        indices.clear();
        customs.clear();
        // Used groups are emptied but not destroyed, which drops their texture and program
        // references while their vectors keep capacity. newGroup relies on this: a group it hands
        // out again is already empty.
        for (size_t g = 0; g < groupsUsed; ++g) groups[g].commands.clear();
        if (groups.empty()) groups.resize(1);
        groupsUsed = 1;
        openGroups.clear();
        openGroups.push_back(0);
    }
    uint32_t newGroup() {
        if (groupsUsed == groups.size()) groups.emplace_back();
        return static_cast<uint32_t>(groupsUsed++);
    }
};

Renderer* Renderer::getInstance() {
    static Renderer* renderer = new Renderer();
    return renderer;
}

// Makes no GL objects, so the renderer can exist and accept commands before there is a context;
// init makes the buffers.
Renderer::Renderer() {
    passes_.emplace_back(new Pass());
    passes_[0]->reset();
    depth_ = 1;
}

bool Renderer::init() {
    if (!isRenderThread()) {
        ZE_ERROR("Renderer: init off the render thread");
        return false;
    }
    // Calling init again, for instance after a context change, starts over: shutdown deletes the
    // old buffers if they belong to the present context, and whatever was still queued is dropped.
    if (initialized_) shutdown();
    gl::loadExtensions();
    glState().invalidate();
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    vao_ = 0;
    if (gl::hasVertexArrayObjects()) gl::genVertexArrays(1, &vao_);
    generation_ = gl::contextGeneration();
    wideIndices_ = gl::hasExtension("GL_OES_element_index_uint");
    initialized_ = vbo_ != 0 && ibo_ != 0;
    for (auto& p : passes_) p->reset();
    depth_ = 1;
    executing_.clear();
    inFrame_ = false;
    stencil_ = StencilState();
    alphaTest_ = false;
    pointerBase_ = kNoBase;
    stats_ = lastFrame_ = Stats();
    drawnSinceReset_ = false;
    return initialized_ && !gl::checkError("Renderer::init");
}

void Renderer::shutdown() {
    for (auto& p : passes_) p->reset();
    depth_ = 1;
    executing_.clear();
    inFrame_ = false;
    // Buffer names from another context generation are not deleted, since the same numbers may
    // name other objects in the present one.
    if (initialized_ && gl::contextAlive() && generation_ == gl::contextGeneration()) {
        if (vao_) {
            glState().forgetVertexArray(vao_);
            gl::deleteVertexArrays(1, &vao_);
        }
        glState().forgetBuffer(vbo_);
        glState().forgetBuffer(ibo_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
    vbo_ = ibo_ = vao_ = 0;
    initialized_ = false;
}

// The element buffer binding and the attribute pointers live in the bound vertex array object.
// Changing the mode therefore makes the remembered bindings and pointerBase_ meaningless.
void Renderer::setUseVertexArrayObjects(bool use) {
    useVAO_ = use;
    glState().invalidateBindings();
    pointerBase_ = kNoBase;
}

void Renderer::setScreenTarget(GLuint framebuffer, int frameWidth, int frameHeight, const Rect& viewport,
                               const Size& designSize, int stencilBits) {
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    screen_.framebuffer = framebuffer;
    screen_.viewport = viewport;
    // The viewport is in frame pixels and the projection in design units, which scales between
    // them: a design size of 960 x 640 in a 1920 x 1280 viewport gives 2 pixels per unit.
    screen_.projection = Mat4::orthographic(0, designSize.width, 0, designSize.height, -1024, 1024);
    screen_.stencilBits = stencilBits;
}

Renderer::Pass& Renderer::current() { return *passes_[depth_ - 1]; }

// Execution holds pointers into the pass's command vectors, and a queued command could reallocate
// them, so queueing into the executing pass is refused. A custom command may still open a pass of
// its own with beginPass: that one is then on top of the stack and accepts commands.
bool Renderer::queueRefused() {
    // A custom command of an executing pass may not queue into that same pass.
    if (!executing_.empty() && executing_.back() == passes_[depth_ - 1].get()) {
        ZE_ERROR("Renderer: drawing queued into a pass while it executes; dropped");
        return true;
    }
    return false;
}

Renderer::Group& Renderer::currentGroup() {
    Pass& p = current();
    return p.groups[p.openGroups.back()];
}

// Passes left open are dropped without being drawn, unlike in endFrame, which executes them.
void Renderer::beginFrame() {
    if (depth_ > 1) {
        ZE_ERROR("Renderer: %zu render-texture pass(es) still open at the frame start; dropped", depth_ - 1);
    }
    depth_ = 1;
    passes_[0]->reset();
    passes_[0]->target = screen_;
    resetStats();
    inFrame_ = true;
}

void Renderer::endFrame() {
    // Each endPass lowers depth_ by one, so the loop finishes with only the screen pass left.
    while (depth_ > 1) {
        ZE_ERROR("Renderer: a render-texture pass was not ended before the frame end");
        endPass();
    }
    Pass& screen = *passes_[0];
    // Taken again because setScreenTarget may have been called since beginFrame.
    screen.target = screen_;
    Color4F clear = clearColor_;
    // Runs after execute has switched the scissor test off, so it clears the whole framebuffer,
    // including any part outside the viewport.
    screen.onBegin = [clear] {
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        glClearDepthf(1.0f);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    };
    if (initialized_) execute(screen);
    screen.reset();
    lastFrame_ = stats_;
    inFrame_ = false;
}

void Renderer::beginPass(const PassTarget& target, std::function<void()> onBegin) {
    // The stack grows only when it is deeper than ever before. It holds pointers, so references to
    // passes further down stay valid when the vector reallocates.
    if (depth_ == passes_.size()) passes_.emplace_back(new Pass());
    Pass& p = *passes_[depth_++];
    p.reset();
    p.target = target;
    p.onBegin = std::move(onBegin);
}

void Renderer::endPass() {
    if (depth_ <= 1) {
        ZE_ERROR("Renderer: endPass without a matching beginPass");
        return;
    }
    Pass& p = *passes_[depth_ - 1];
    if (p.openGroups.size() > 1) ZE_ERROR("Renderer: %zu group(s) left open in a pass", p.openGroups.size() - 1);
    // The pass is still on top of the stack while it executes; that is how queueRefused recognises
    // commands aimed at it. depth_ may go down only afterwards.
    if (initialized_) execute(p);
    p.reset();
    --depth_;
    // When this pass ran from a custom command, execute has already bound the outer pass's target
    // again, so this is needed only at the outermost level.
    if (initialized_ && executing_.empty()) {
        // Leave the enclosing pass's target bound for code that draws by itself.
        const PassTarget& t = depth_ > 1 ? passes_[depth_ - 1]->target : screen_;
        glState().bindFramebuffer(t.framebuffer);
        glViewport(static_cast<GLint>(t.viewport.origin.x), static_cast<GLint>(t.viewport.origin.y),
                   static_cast<GLsizei>(t.viewport.size.width), static_cast<GLsizei>(t.viewport.size.height));
    }
}

// Records a command for vertices that are already in the current pass. vCount must be at least 1,
// since the bounds start from the first vertex; addQuads and addTriangles turn empty input away.
void Renderer::queueTriangles(float z, Texture2D* texture, GLProgram* program, const ProgramState* state,
                              const BlendFunc& blend, uint32_t vStart, uint32_t vCount, uint32_t iStart,
                              uint32_t iCount) {
    Group& g = currentGroup();
    g.commands.emplace_back();
    Command& c = g.commands.back();
    c.type = Command::Triangles;
    c.z = z;
    c.texture = texture;
    c.textureName = texture ? texture->getName() : 0;
    if (state) {
        c.program = state->getProgram();
        // An empty uniform set is stored as null, so a command with a program state but no values
        // can batch with one that has no state at all.
        if (!state->getUniforms()->empty()) c.uniforms = state->getUniforms();
    } else {
        c.program = program;
    }
    c.blend = blend;
    c.vStart = vStart;
    c.vCount = vCount;
    c.iStart = iStart;
    c.iCount = iCount;
    // The bounds are taken after the transform, so commands from different nodes can be compared.
    // Only x and y count, as the overlap test is about covered pixels.
    const V3F_C4B_T2F* verts = current().vertices.data() + vStart;
    c.minX = c.maxX = verts[0].vertices.x;
    c.minY = c.maxY = verts[0].vertices.y;
    for (uint32_t k = 1; k < vCount; ++k) {
        c.minX = std::min(c.minX, verts[k].vertices.x);
        c.maxX = std::max(c.maxX, verts[k].vertices.x);
        c.minY = std::min(c.minY, verts[k].vertices.y);
        c.maxY = std::max(c.maxY, verts[k].vertices.y);
    }
    // Prepares the unblended drawing in drawBatch. The output is known to be opaque only for the
    // standard sprite program without extra uniforms, with an opaque texture and alpha 255 at each
    // vertex; one vertex at 254 is enough to rule it out.
    if (texture && texture->isOpaque() && !c.uniforms && c.program &&
        c.program.get() == ProgramCache::getInstance()->findProgram(programs::kSprite)) {
        const V3F_C4B_T2F* v = current().vertices.data() + vStart;
        bool opaque = true;
        for (uint32_t k = 0; k < vCount && opaque; ++k) opaque = v[k].colors.a == 255;
        c.opaque = opaque;
    }
}

void Renderer::addQuads(float z, Texture2D* texture, GLProgram* program, const ProgramState* state,
                        const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t count, const Mat4* transform) {
    if (!quads || count == 0 || queueRefused()) return;
    Pass& p = current();
    // One command holds at most one batch's worth of vertices.
    while (count > 0) {
        // 65535 / 4 gives 16383 quads, or 65532 vertices, per command. 20000 quads become two
        // commands, of 16383 and 3617 quads, with the same z and state.
        size_t n = std::min<size_t>(count, kMaxBatchVertices / 4);
        uint32_t vStart = static_cast<uint32_t>(p.vertices.size());
        uint32_t iStart = static_cast<uint32_t>(p.indices.size());
        p.vertices.resize(vStart + n * 4);
        V3F_C4B_T2F* out = p.vertices.data() + vStart;
        // A quad is four vertices in a row, so the array can be walked as n * 4 single vertices.
        const V3F_C4B_T2F* in = reinterpret_cast<const V3F_C4B_T2F*>(quads);
        if (transform) {
            const float* m = transform->m;
            for (size_t k = 0; k < n * 4; ++k) {
                const Vec3& v = in[k].vertices;
                out[k].vertices = Vec3(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
                                       m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                                       m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
                out[k].colors = in[k].colors;
                out[k].texCoords = in[k].texCoords;
            }
        } else {
            std::copy(in, in + n * 4, out);
        }
        p.indices.resize(iStart + n * 6);
        uint16_t* idx = p.indices.data() + iStart;
        for (size_t q = 0; q < n; ++q) {
            // Indices count from the command's first vertex: the first quad gives 0 1 2 3 2 1 and
            // the second 4 5 6 7 6 5. The largest, 65531, still fits 16 bits.
            uint16_t b = static_cast<uint16_t>(q * 4);
            idx[q * 6 + 0] = b;
            idx[q * 6 + 1] = static_cast<uint16_t>(b + 1);
            idx[q * 6 + 2] = static_cast<uint16_t>(b + 2);
            idx[q * 6 + 3] = static_cast<uint16_t>(b + 3);
            idx[q * 6 + 4] = static_cast<uint16_t>(b + 2);
            idx[q * 6 + 5] = static_cast<uint16_t>(b + 1);
        }
        queueTriangles(z, texture, program, state, blend, vStart, static_cast<uint32_t>(n * 4), iStart,
                       static_cast<uint32_t>(n * 6));
        quads += n;
        count -= n;
    }
}

// Copies one triangle list into the current pass. Unlike quads, a list that is too large is
// dropped whole instead of split, as its indices may connect any of its vertices.
void Renderer::addTriangles(float z, Texture2D* texture, GLProgram* program, const ProgramState* state,
                            const BlendFunc& blend, const V3F_C4B_T2F* vertices, size_t vertexCount,
                            const uint16_t* indices, size_t indexCount, const Mat4* transform) {
    if (!vertices || vertexCount == 0 || !indices || indexCount == 0 || queueRefused()) return;
    if (vertexCount > kMaxBatchVertices) {
        ZE_ERROR("Renderer: a triangle command of %zu vertices exceeds %u; dropped", vertexCount,
                 kMaxBatchVertices);
        return;
    }
    Pass& p = current();
    uint32_t vStart = static_cast<uint32_t>(p.vertices.size());
    uint32_t iStart = static_cast<uint32_t>(p.indices.size());
    p.vertices.resize(vStart + vertexCount);
    V3F_C4B_T2F* out = p.vertices.data() + vStart;
    if (transform) {
        const float* m = transform->m;
        for (size_t k = 0; k < vertexCount; ++k) {
            const Vec3& v = vertices[k].vertices;
            out[k].vertices =
                Vec3(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                     m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
            out[k].colors = vertices[k].colors;
            out[k].texCoords = vertices[k].texCoords;
        }
    } else {
        std::copy(vertices, vertices + vertexCount, out);
    }
    p.indices.insert(p.indices.end(), indices, indices + indexCount);
    // An index beyond the command's vertices would reach into a neighbour's once batches are laid
    // out. No command has been queued at this point, so cutting both vectors back to their old
    // sizes undoes everything.
    for (size_t k = 0; k < indexCount; ++k) {
        if (indices[k] >= vertexCount) {
            ZE_ERROR("Renderer: triangle index %u out of range (%zu vertices); command dropped", indices[k],
                     vertexCount);
            p.vertices.resize(vStart);
            p.indices.resize(iStart);
            return;
        }
    }
    queueTriangles(z, texture, program, state, blend, vStart, static_cast<uint32_t>(vertexCount), iStart,
                   static_cast<uint32_t>(indexCount));
}

// The callback is kept until the pass executes, so what it captures must live that long. It splits
// the pass: batches before and after it are not merged.
void Renderer::addCustomCommand(float z, std::function<void()> callback) {
    if (!callback || queueRefused()) return;
    Pass& p = current();
    Group& g = currentGroup();
    g.commands.emplace_back();
    Command& c = g.commands.back();
    c.type = Command::Custom;
    c.z = z;
    c.index = static_cast<uint32_t>(p.customs.size());
    p.customs.push_back(std::move(callback));
}

void Renderer::pushGroup(float z) {
    Pass& p = current();
    if (queueRefused()) {
        p.openGroups.push_back(p.openGroups.back());  // keeps popGroup balanced
        return;
    }
    // The id has to be fetched before the parent reference is formed, because newGroup may
    // reallocate the groups vector.
    uint32_t id = p.newGroup();
    Group& parent = p.groups[p.openGroups.back()];
    parent.commands.emplace_back();
    Command& c = parent.commands.back();
    c.type = Command::Group;
    c.z = z;
    c.index = id;
    p.openGroups.push_back(id);
}

void Renderer::popGroup() {
    Pass& p = current();
    if (p.openGroups.size() <= 1) {
        ZE_ERROR("Renderer: popGroup without a matching pushGroup");
        return;
    }
    p.openGroups.pop_back();
}

void Renderer::flush() {
    if (initialized_) glFlush();
}

// While a pass executes, its target wins over passes that are merely open, so a custom command
// that has just called beginPass still sees the target GL is drawing into.
const Renderer::PassTarget& Renderer::getCurrentTarget() const {
    if (!executing_.empty()) return executing_.back()->target;
    return depth_ > 1 ? passes_[depth_ - 1]->target : screen_;
}

void Renderer::restoreViewport() {
    const Rect& v = getCurrentTarget().viewport;
    glViewport(static_cast<GLint>(v.origin.x), static_cast<GLint>(v.origin.y), static_cast<GLsizei>(v.size.width),
               static_cast<GLsizei>(v.size.height));
}

// To be called after outside code has changed GL state directly; otherwise the cache would skip
// bindings it believes are still in place.
void Renderer::invalidateStateCache() {
    glState().invalidate();
    pointerBase_ = kNoBase;
}

void Renderer::setAlphaTestOverride(bool on, float threshold) {
    alphaTest_ = on;
    alphaThreshold_ = threshold;
}

void Renderer::addStats(uint32_t drawCalls, uint32_t vertices) {
    stats_.drawCalls += drawCalls;
    stats_.vertices += vertices;
}

// Appends the triangle and custom commands below a group to out in ascending z. A group is placed
// as a unit by its own z, and the z values inside it order only its own content. Pointers into the
// command vectors are stored, so nothing may be queued into the pass until execution is over.
void Renderer::flatten(Pass& pass, uint32_t group, std::vector<const Command*>& out) {
    const std::vector<Command>& cmds = pass.groups[group].commands;
    // Commands often arrive in order already, and then the temporary vector and the sort are
    // skipped.
    bool sorted = true;
    for (size_t k = 1; k < cmds.size() && sorted; ++k)
        if (cmds[k].z < cmds[k - 1].z) sorted = false;
    if (sorted) {
        for (const Command& c : cmds) {
            if (c.type == Command::Group)
                flatten(pass, c.index, out);
            else
                out.push_back(&c);
        }
        return;
    }
    std::vector<const Command*> tmp;
    tmp.reserve(cmds.size());
    for (const Command& c : cmds) tmp.push_back(&c);
    // The sort must be stable so that equal z keeps queueing order: z values 0, 5, 0 come out as
    // first, third, second.
    std::stable_sort(tmp.begin(), tmp.end(), [](const Command* a, const Command* b) { return a->z < b->z; });
    for (const Command* c : tmp) {
        if (c->type == Command::Group)
            flatten(pass, c->index, out);
        else
            out.push_back(c);
    }
}

// Groups the pass's commands, in draw order, into draw calls. A command joins
// the latest batch of the same state; it may also join an earlier one when it
// overlaps none of the commands drawn in between, which leaves every pixel as
// the plain order draws it. Custom commands are barriers.
void Renderer::planBatches(Pass& pass) {
    constexpr int kLookBackBudget = 512;  // bounds the overlap tests per command
    pass.batchCount = 0;
    auto newBatch = [&pass]() -> Batch& {
        if (pass.batchCount == pass.batches.size()) pass.batches.emplace_back();
        // The reference is valid only until the next call, which may reallocate batches. Reused
        // entries keep old values, so the fields read later are set again here.
        Batch& b = pass.batches[pass.batchCount++];
        b.custom = false;
        b.first = nullptr;
        b.commands.clear();
        b.opaque = true;
        b.vStart = b.vCount = b.iStart = b.iCount = 0;
        return b;
    };
    size_t segment = 0;  // first batch after the last barrier
    const Command* previous = nullptr;  // the last drawn command since the pass start or the last barrier
    for (const Command* c : pass.order) {
        if (c->type == Command::Custom) {
            Batch& b = newBatch();
            b.custom = true;
            b.customIndex = c->index;
            segment = pass.batchCount;
            previous = nullptr;
            continue;
        }
        // Counts changes in draw order, before batching. The first command after a statistics
        // reset is not counted; the first after a custom command is, because previous is null
        // there.
        if (!previous || !previous->sameState(*c)) {
            if (drawnSinceReset_) ++stats_.stateChanges;
            drawnSinceReset_ = true;
        }
        previous = c;
        Batch* target = nullptr;
        int budget = kLookBackBudget;
        // Walks back from the newest batch to the last barrier. For A, B, C where A and C share a
        // state and B differs, C joins A's batch if it does not overlap B, giving two draw calls;
        // if it does overlap, C opens a third batch so that it stays above B.
        for (size_t j = pass.batchCount; j-- > segment;) {
            Batch& b = pass.batches[j];
            if (b.first->sameState(*c)) {
                // A full batch of the same state also ends the search: its commands were not
                // tested for overlap, so C could not be moved in front of them.
                if (b.vCount + c->vCount <= kMaxBatchVertices) target = &b;
                break;
            }
            bool blocked = false;
            for (const Command* other : b.commands) {
                // The budget is shared by all batches searched for one command. Once 512 tests are
                // used up, the command counts as blocked, which costs at most an extra draw call
                // and never a wrong order.
                if (--budget < 0 || other->overlaps(*c)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) break;
        }
        if (!target) {
            target = &newBatch();
            target->first = c;
        }
        target->commands.push_back(c);
        // One command that is not opaque makes the whole batch draw with its blend function.
        target->opaque = target->opaque && c->opaque;
        target->vCount += c->vCount;
        target->iCount += c->iCount;
    }
    // Lay the vertices out batch by batch.
    pass.drawVertices.clear();
    pass.drawIndices.clear();
    for (size_t bi = 0; bi < pass.batchCount; ++bi) {
        Batch& b = pass.batches[bi];
        if (b.custom) continue;
        b.vStart = static_cast<uint32_t>(pass.drawVertices.size());
        b.iStart = static_cast<uint32_t>(pass.drawIndices.size());
        for (const Command* c : b.commands) {
            // Turns command-relative indices into positions in drawVertices: if the command's
            // vertices land at 8, its indices 0, 1, 2 become 8, 9, 10.
            const uint32_t offset = static_cast<uint32_t>(pass.drawVertices.size());
            pass.drawVertices.insert(pass.drawVertices.end(), pass.vertices.begin() + c->vStart,
                                     pass.vertices.begin() + c->vStart + c->vCount);
            const uint16_t* idx = pass.indices.data() + c->iStart;
            for (uint32_t k = 0; k < c->iCount; ++k) pass.drawIndices.push_back(idx[k] + offset);
        }
    }
}

// Sends the vertices and indices of all batches of the pass in one go, replacing whatever the
// shared buffers held.
void Renderer::upload(Pass& pass) {
    glState().bindArrayBuffer(vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.drawVertices.size() * sizeof(V3F_C4B_T2F)),
                 pass.drawVertices.empty() ? nullptr : pass.drawVertices.data(), GL_STREAM_DRAW);
    // Comes before the element buffer because that binding is recorded in the bound vertex array
    // object.
    if (usesVertexArrayObjects()) glState().bindVertexArray(vao_);
    glState().bindElementBuffer(ibo_);
    if (wideIndices_) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.drawIndices.size() * sizeof(uint32_t)),
                     pass.drawIndices.empty() ? nullptr : pass.drawIndices.data(), GL_STREAM_DRAW);
    } else {
        // 16-bit indices count from their batch's first vertex.
        pass.shortIndices.resize(pass.drawIndices.size());
        for (size_t bi = 0; bi < pass.batchCount; ++bi) {
            const Batch& b = pass.batches[bi];
            if (b.custom) continue;
            // A batch starting at vertex 100 has its index 103 stored as 3; drawBatch makes up for
            // it by moving the attribute pointers to vertex 100. The batch limit keeps the
            // difference within 16 bits.
            for (uint32_t k = 0; k < b.iCount; ++k)
                pass.shortIndices[b.iStart + k] = static_cast<uint16_t>(pass.drawIndices[b.iStart + k] - b.vStart);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.shortIndices.size() * sizeof(uint16_t)),
                     pass.shortIndices.empty() ? nullptr : pass.shortIndices.data(), GL_STREAM_DRAW);
    }
    // The pass remembers the number of its upload. When uploadSerial_ has moved on, another pass
    // has overwritten the buffers.
    pass.uploadSerial = ++uploadSerial_;
    pointerBase_ = kNoBase;
}

void Renderer::setVertexPointers(uint32_t base) {
    if (usesVertexArrayObjects()) {
        glState().bindVertexArray(vao_);
    } else {
        glState().bindVertexArray(0);
    }
    glState().bindArrayBuffer(vbo_);
    glState().bindElementBuffer(ibo_);
    glState().enableVertexAttribs((1u << GLProgram::kAttribPosition) | (1u << GLProgram::kAttribColor) |
                                  (1u << GLProgram::kAttribTexCoord));
    // The pointers stay valid only for the same base and the same upload, so both are compared
    // before the calls are skipped.
    if (base == pointerBase_ && pointerUpload_ == uploadSerial_) return;
    const size_t stride = sizeof(V3F_C4B_T2F);
    // Buffer offsets are byte counts passed as pointers: computed as integers,
    // since arithmetic on a null pointer is undefined.
    const size_t offset = static_cast<size_t>(base) * stride;
    auto at = [offset](size_t member) { return reinterpret_cast<const void*>(offset + member); };
    glVertexAttribPointer(GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE has the bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          at(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(V3F_C4B_T2F, texCoords)));
    pointerBase_ = base;
    pointerUpload_ = uploadSerial_;
}

void Renderer::drawBatch(Pass& pass, const Batch& b) {
    const Command& c = *b.first;
    GLProgram* program = c.program.get();
    // The override acts when drawing, not when queueing. It replaces the command's own program and
    // with it the command's uniforms, and leaves untextured batches alone.
    const bool alphaTest = alphaTest_ && c.textureName != 0;
    if (alphaTest) program = ProgramCache::getInstance()->getProgram(programs::kSpriteAlphaTest);
    if (!program || !program->isLinked()) return;  // a broken program draws nothing
    program->use();
    // The serial goes up at the start and the end of each execute, so one number stands for one
    // projection, even when a nested pass has run in between.
    program->setProjection(pass.target.projection, projectionSerial_);
    if (alphaTest) {
        program->setUniform(program->getAlphaThresholdLocation(), alphaThreshold_);
    } else if (c.uniforms) {
        c.uniforms->apply(program);
    }
    glState().bindTexture(0, c.textureName);
    // Over opaque texels the two alpha blends under the add equation leave
    // nothing of the destination: drawing without blending gives the same
    // pixels, cheaper. Another equation (left by a custom command) does not.
    const bool plainAlphaBlend = c.blend == BlendFunc::ALPHA_PREMULTIPLIED || c.blend == BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const bool unblended = b.opaque && plainAlphaBlend && !alphaTest && glState().blendEquation() == GL_FUNC_ADD;
    glState().setBlendFunc(unblended ? BlendFunc::DISABLE : c.blend);
    // With 32-bit indices the attribute pointers stay put for the whole pass.
    setVertexPointers(wideIndices_ ? 0 : b.vStart);
    if (wideIndices_)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.iCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(b.iStart) * sizeof(uint32_t)));
    else
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.iCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<size_t>(b.iStart) * sizeof(uint16_t)));
    stats_.drawCalls += 1;
    stats_.vertices += b.vCount;
}

// Runs a pass from its clear to its last batch. It can be entered again from a custom command, so
// it saves the state of the outer pass, starts from defaults, and hands the outer pass its target
// and buffers back at the end.
void Renderer::execute(Pass& pass) {
    const bool nested = !executing_.empty();
    GLboolean scissorWas = GL_FALSE, stencilWas = GL_FALSE;
    GLint scissorBox[4] = {0, 0, 0, 0};
    // Read before this pass switches both tests off, so that the outer custom command can go on
    // with its own clipping. At the outermost level there is nothing to hand back and the GL
    // queries are spared.
    if (nested) {
        scissorWas = glIsEnabled(GL_SCISSOR_TEST);
        stencilWas = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    }
    const StencilState stencilWasState = stencil_;
    const bool alphaTestWas = alphaTest_;
    const float thresholdWas = alphaThreshold_;
    // Must come before restoreViewport, which finds the pass's viewport through the end of
    // executing_.
    executing_.push_back(&pass);
    stencil_ = StencilState();
    alphaTest_ = false;
    ++projectionSerial_;

    // Target and pass-start state.
    glState().bindFramebuffer(pass.target.framebuffer);
    restoreViewport();
    glState().setBlendEquation(GL_FUNC_ADD);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // glClear obeys the write masks and the scissor test, so these have to be set before onBegin
    // runs; a mask left off would keep part of the target from being cleared.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    glDepthMask(GL_TRUE);
    if (pass.onBegin) pass.onBegin();

    // Draw order, then batches with their vertices laid out contiguously.
    pass.order.clear();
    flatten(pass, 0, pass.order);
    planBatches(pass);

    // A pass with only custom commands has no vertices and leaves the shared buffers alone.
    if (!pass.drawVertices.empty()) upload(pass);
    for (size_t bi = 0; bi < pass.batchCount; ++bi) {
        const Batch& b = pass.batches[bi];
        if (b.custom) {
            pass.customs[b.customIndex]();
            // Custom code may have bound anything: bind ours again before drawing.
            glState().invalidateBindings();
            pointerBase_ = kNoBase;
            // Uploads again only when the buffers no longer hold this pass's data, which the
            // serial tells.
            if (!pass.drawVertices.empty() && pass.uploadSerial != uploadSerial_) upload(pass);
            continue;
        }
        drawBatch(pass, b);
    }
    gl::checkError("Renderer::execute");

    executing_.pop_back();
    stencil_ = stencilWasState;
    alphaTest_ = alphaTestWas;
    alphaThreshold_ = thresholdWas;
    ++projectionSerial_;
    if (nested) {
        // The finished pass was popped above, so the end of executing_ is now the pass whose
        // custom command started it.
        Pass& outer = *executing_.back();
        glState().bindFramebuffer(outer.target.framebuffer);
        restoreViewport();
        if (scissorWas) glEnable(GL_SCISSOR_TEST);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        if (stencilWas) glEnable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // This pass may have replaced the content of the shared buffers, and the outer pass still
        // has batches to draw from them.
        if (!outer.drawVertices.empty() && outer.uploadSerial != uploadSerial_) upload(outer);
    }
}

// Reads the whole frame, not just the viewport, as an autoreleased image, or null when there is no
// screen. The screen's framebuffer stays bound afterwards. What it returns is whatever has been
// executed so far; commands still queued are not in it.
Image* Renderer::readScreenPixels() {
    if (!initialized_ || frameWidth_ <= 0 || frameHeight_ <= 0) {
        ZE_ERROR("Renderer: no screen to read");
        return nullptr;
    }
    glState().bindFramebuffer(screen_.framebuffer);
    auto* image = new Image();
    image->initWithSize(frameWidth_, frameHeight_, true);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, frameWidth_, frameHeight_, GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    // glReadPixels delivers the bottom row first, while the image is to start with the top one.
    image->flipVertical();
    image->autorelease();
    return image;
}

} // namespace ze
