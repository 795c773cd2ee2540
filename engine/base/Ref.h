#pragma once
// Reference-counted objects, their smart and weak handles, and the autorelease pool.
//
// Every engine object starts with one reference. `create` functions hand out an
// autoreleased object: the pool gives back that first reference at the end of the
// frame, so an object nobody retained by then goes away. Counts are atomic; any
// thread may retain and release. Autorelease and weak handles belong to the render
// thread.

#include <atomic>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace ze {

namespace detail {
// Shared by an object and its weak handles; outlives the object while handles exist.
struct WeakBlock {
    std::atomic<int> handles{1}; // the object's own hold plus one per handle
    std::atomic<bool> alive{true};
    void acquire() { handles.fetch_add(1, std::memory_order_relaxed); }
    void drop() {
        if (handles.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};
} // namespace detail

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    // Takes a reference only while the count is above zero, in one atomic step,
    // and answers whether it did. For tables that hold objects without owning
    // them: an object whose last reference is gone is being deleted and must not
    // be handed out again. The caller keeps the object's memory valid meanwhile
    // (the table's lock, which the object's destructor also takes).
    bool retainIfAlive();
    // Hands the caller's reference to the current autorelease pool. Returns this.
    Ref* autorelease();
    int getReferenceCount() const { return refs_.load(std::memory_order_acquire); }

    // The weak block of this object, created on first use (render thread).
    detail::WeakBlock* weakBlock();

    // Live objects of all kinds, for leak checks in tests.
    static long liveObjectCount();

protected:
    Ref();
    virtual ~Ref();
    // Objects that own GL names answer true, so that a last release off the
    // render thread defers their deletion to the render thread's next frame.
    virtual bool deletesOnRenderThread() const { return false; }

private:
    std::atomic<int> refs_{1};
    std::atomic<detail::WeakBlock*> weak_{nullptr};
};

// Owning handle: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~RefPtr() { if (p_) p_->release(); }

    RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) { T* old = p_; p_ = o.p_; o.p_ = nullptr; if (old) old->release(); }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    // Takes over a reference the caller already owns (no retain).
    static RefPtr adopt(T* p) { RefPtr r; r.p_ = p; return r; }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* p) const { return p_ == p; }
    bool operator!=(const T* p) const { return p_ != p; }

private:
    T* p_ = nullptr;
};

// Non-owning handle that answers null once the object is gone. Render thread.
template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(std::nullptr_t) {}
    WeakPtr(T* p) { assign(p); }
    WeakPtr(const WeakPtr& o) : p_(o.p_), b_(o.b_) { if (b_) b_->acquire(); }
    WeakPtr(WeakPtr&& o) noexcept : p_(o.p_), b_(o.b_) { o.p_ = nullptr; o.b_ = nullptr; }
    ~WeakPtr() { if (b_) b_->drop(); }
    WeakPtr& operator=(const WeakPtr& o) {
        if (this != &o) { WeakPtr tmp(o); swap(tmp); }
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& o) noexcept { WeakPtr tmp(std::move(o)); swap(tmp); return *this; }
    WeakPtr& operator=(T* p) { WeakPtr tmp(p); swap(tmp); return *this; }

    // The object, or null once it was deleted.
    T* get() const { return (b_ && b_->alive.load(std::memory_order_acquire)) ? p_ : nullptr; }
    RefPtr<T> lock() const { return RefPtr<T>(get()); }
    bool expired() const { return get() == nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { WeakPtr tmp; swap(tmp); }
    void swap(WeakPtr& o) noexcept { std::swap(p_, o.p_); std::swap(b_, o.b_); }

private:
    void assign(T* p) {
        if (!p) return;
        p_ = p;
        b_ = static_cast<Ref*>(p)->weakBlock();
        b_->acquire();
    }
    T* p_ = nullptr;
    detail::WeakBlock* b_ = nullptr;
};

// Pending releases, given back when the pool is cleared.
class AutoreleasePool {
public:
    // A pool pushed on the pool stack for its lifetime (tests, worker-free scopes).
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void add(Ref* object) { objects_.push_back(object); }
    // Releases every object added so far (objects added while clearing wait for the next clear).
    void clear();
    size_t size() const { return objects_.size(); }
    bool contains(const Ref* object) const;

    // The innermost pool of the render thread (the frame pool when none was pushed).
    static AutoreleasePool& current();
    // The frame pool that the director drains at the end of every frame.
    static AutoreleasePool& framePool();

private:
    struct FrameTag {};
    explicit AutoreleasePool(FrameTag);
    std::vector<Ref*> objects_;
    bool onStack_ = false;
};

// Builds T with its default constructor, runs init(args...), autoreleases it.
// Answers null (and deletes the object) when init answers false.
template <class T, class... Args>
T* createObject(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Declares `static T* create()` in terms of a `bool init()` member.
#define ZE_CREATE_FUNC(T) \
    static T* create() { return ::ze::createObject<T>(); }

// Checked downcast: null when object is null or not a T.
template <class T, class U>
T* downcast(U* object) {
    return dynamic_cast<T*>(object);
}

} // namespace ze
