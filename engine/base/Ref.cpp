/*
 * Carries objects from their first reference to deletion. The last release marks the weak block
 * dead, then deletes at once or queues the deletion for the render thread. Autorelease postpones a
 * release by parking the pointer in the innermost pool until that pool is cleared.
 */
#include "engine/base/Ref.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"

namespace ze {
namespace {

std::atomic<long> g_liveObjects{0};

std::vector<AutoreleasePool*>& poolStack() {
    static std::vector<AutoreleasePool*> stack;
    return stack;
}

} // namespace

Ref::Ref() { g_liveObjects.fetch_add(1, std::memory_order_relaxed); }

Ref::~Ref() {
    // Gives up the object's own hold; the block lives on until the last weak handle drops it.
    detail::WeakBlock* b = weak_.exchange(nullptr);
    if (b) {
        b->alive.store(false, std::memory_order_release);
        b->drop();
    }
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

long Ref::liveObjectCount() { return g_liveObjects.load(); }

void Ref::retain() { refs_.fetch_add(1, std::memory_order_relaxed); }

bool Ref::retainIfAlive() {
    int count = refs_.load(std::memory_order_relaxed);
    while (count > 0) {
        // A failed exchange reloads count, so the loop tests the fresh value and stops once it
        // reaches zero.
        if (refs_.compare_exchange_weak(count, count + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void Ref::release() {
    int before = refs_.fetch_sub(1, std::memory_order_acq_rel);
    if (before > 1) return;
    if (before < 1) {
        ZE_ERROR("Ref::release: object %p released too often", static_cast<void*>(this));
        return;
    }
    // Weak handles stop answering before any destructor runs.
    if (detail::WeakBlock* b = weak_.load(std::memory_order_acquire))
        b->alive.store(false, std::memory_order_release);
    if (deletesOnRenderThread() && !isRenderThread()) {
        // The count is already zero while the deletion waits, so retainIfAlive refuses the object
        // in the meantime.
        runOnRenderThread([this] { delete this; });
        return;
    }
    delete this;
}

Ref* Ref::autorelease() {
    if (!isRenderThread()) {
        ZE_ERROR("Ref::autorelease: called off the render thread; the reference is kept");
        return this;
    }
    AutoreleasePool::current().add(this);
    return this;
}

detail::WeakBlock* Ref::weakBlock() {
    detail::WeakBlock* b = weak_.load(std::memory_order_acquire);
    if (b) return b;
    auto* fresh = new detail::WeakBlock;
    // A block first requested during destruction must start dead, or new handles would answer a
    // dying object.
    if (!refs_.load()) fresh->alive = false;
    // If another block was installed first, b receives it and the spare is deleted, so all handles
    // share one block.
    if (weak_.compare_exchange_strong(b, fresh)) return fresh;
    delete fresh;
    return b;
}

AutoreleasePool::AutoreleasePool() : onStack_(true) { poolStack().push_back(this); }

AutoreleasePool::AutoreleasePool(FrameTag) {}

AutoreleasePool::~AutoreleasePool() {
    clear();
    if (onStack_) {
        auto& stack = poolStack();
        // Searches for itself because pools need not be destroyed in the reverse order of their
        // creation.
        auto it = std::find(stack.begin(), stack.end(), this);
        if (it != stack.end()) stack.erase(it);
    }
}

void AutoreleasePool::clear() {
    std::vector<Ref*> batch;
    // Swapping first lets destructors add to this pool without disturbing the loop; those
    // additions wait for the next clear.
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

AutoreleasePool& AutoreleasePool::framePool() {
    // Allocated once and not destroyed at exit, so it outlasts static objects.
    static AutoreleasePool* pool = new AutoreleasePool(FrameTag{});
    return *pool;
}

AutoreleasePool& AutoreleasePool::current() {
    auto& stack = poolStack();
    return stack.empty() ? framePool() : *stack.back();
}

} // namespace ze
