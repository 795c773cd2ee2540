/*
 * Checks reference counting: who owns an object, when it is deleted and on which thread. Static
 * counters in the two helper types show deletions from outside, since a deleted object can't be
 * asked. Probe's counter has to be back at 0 after each test, because later tests compare it with
 * absolute values.
 */
#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"
#include "engine/base/Threads.h"

#include <thread>

namespace {

struct Probe : ze::Ref {
    static int alive;
    bool initOk = true;
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    bool init(bool ok) { return ok; }
};
int Probe::alive = 0;

TEST(Ref, AutoreleasedObjectLivesUntilThePoolIsCleared) {
    ze::AutoreleasePool pool;
    Probe* p = ze::createObject<Probe>(true);
    ASSERT_NE(p, nullptr);
    // The one reference belongs to the pool. retain() makes it two and clear() takes the pool's
    // away, so the test must release its own.
    EXPECT_EQ(p->getReferenceCount(), 1);
    EXPECT_TRUE(pool.contains(p));
    p->retain();
    pool.clear();
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(p->getReferenceCount(), 1);
    p->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST(Ref, CreateAnswersNullAndDeletesWhenInitFails) {
    ze::AutoreleasePool pool;
    EXPECT_EQ(ze::createObject<Probe>(false), nullptr);
    EXPECT_EQ(Probe::alive, 0);
    EXPECT_EQ(pool.size(), 0u);
}

// Weak handles add nothing to the count: with two of them alive it reaches 2 only through the
// locked strong pointer. Copies go null together with the first.
TEST(Ref, WeakHandleAnswersNullOnceTheObjectIsGone) {
    auto* p = new Probe;
    ze::WeakPtr<Probe> weak(p);
    ze::WeakPtr<Probe> copy = weak;
    EXPECT_EQ(weak.get(), p);
    {
        ze::RefPtr<Probe> strong = weak.lock();
        EXPECT_EQ(p->getReferenceCount(), 2);
    }
    p->release();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_FALSE(weak.lock());
}

TEST(Ref, RefPtrAdoptsAndRetains) {
    // adopt() takes over the reference that new came with; retaining here would leave the count at
    // 2 and leak the object.
    ze::RefPtr<Probe> a = ze::RefPtr<Probe>::adopt(new Probe);
    EXPECT_EQ(a->getReferenceCount(), 1);
    ze::RefPtr<Probe> b = a;
    EXPECT_EQ(a->getReferenceCount(), 2);
    b = nullptr;
    // Moving a pointer onto itself must not drop the object.
    a = std::move(a);
    EXPECT_EQ(Probe::alive, 1);
    a.reset();
    EXPECT_EQ(Probe::alive, 0);
}

// The count runs 1, then 3 with two entries (null is not stored), 5 with the copied vector, 4
// after erasing one entry, and 5 with the map. Inserting the same key again replaces the entry.
// Leaving the block gives back four.
TEST(Ref, ContainersRetainWhatTheyHold) {
    auto* p = new Probe;
    {
        ze::RefVector<Probe> v;
        v.pushBack(p);
        v.pushBack(p);
        v.pushBack(nullptr);
        EXPECT_EQ(v.size(), 2u);
        EXPECT_EQ(p->getReferenceCount(), 3);
        ze::RefVector<Probe> copy = v;
        EXPECT_EQ(p->getReferenceCount(), 5);
        EXPECT_TRUE(v.eraseObject(p));
        EXPECT_EQ(v.indexOf(p), 0);
        ze::RefMap<std::string, Probe> m;
        m.insert("a", p);
        m.insert("a", p);
        EXPECT_EQ(m.size(), 1u);
        EXPECT_EQ(p->getReferenceCount(), 5);
    }
    EXPECT_EQ(p->getReferenceCount(), 1);
    p->release();
}

// A lost update between the four threads would leave a count other than 1 or delete the object
// early.
TEST(Ref, CountsAreSafeAcrossThreads) {
    auto* p = new Probe;
    std::thread workers[4];
    for (auto& w : workers)
        w = std::thread([p] {
            for (int i = 0; i < 10000; ++i) {
                p->retain();
                p->release();
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(p->getReferenceCount(), 1);
    p->release();
    EXPECT_EQ(Probe::alive, 0);
}

struct GlOwner : ze::Ref {
    static int deleted;
    ~GlOwner() override { ++deleted; }
    bool deletesOnRenderThread() const override { return true; }
};
int GlOwner::deleted = 0;

TEST(Ref, LastReleaseOffTheRenderThreadDefersDeletion) {
    auto* g = new GlOwner;
    // join() ensures the release has happened before the checks; the deletion waits until this
    // thread drains the queued tasks.
    std::thread([g] { g->release(); }).join();
    EXPECT_EQ(GlOwner::deleted, 0);
    EXPECT_EQ(ze::drainRenderThreadTasks(), 1);
    EXPECT_EQ(GlOwner::deleted, 1);
}

TEST(Ref, RetainIfAliveTakesNoReferenceOnceTheLastOneIsGone) {
    // The counter keeps its value from other tests, so only the difference is compared.
    const int deletedBefore = GlOwner::deleted;
    auto* g = new GlOwner;
    EXPECT_TRUE(g->retainIfAlive());
    EXPECT_EQ(g->getReferenceCount(), 2);
    g->release();
    // Released last off the render thread: the object waits for deletion there.
    std::thread([g] { g->release(); }).join();
    // The object can still be read at count 0 because its deletion is only queued; after the
    // drain, g must not be touched.
    EXPECT_FALSE(g->retainIfAlive());
    EXPECT_EQ(g->getReferenceCount(), 0);
    EXPECT_EQ(ze::drainRenderThreadTasks(), 1);
    EXPECT_EQ(GlOwner::deleted, deletedBefore + 1);
}

} // namespace
