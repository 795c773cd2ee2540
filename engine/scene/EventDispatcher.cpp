/*
 * Keeps the listeners for touches and keys in calling order and feeds them queued or directly
 * dispatched events. Each ordered type has three lists, called in turn: negative fixed priorities,
 * node-bound listeners front-most first, then positive ones. Changes to the tree or to node-bound
 * listeners are mostly just noted in pending_, and the next snapshot brings the order up to date
 * by moving the affected listeners or by rebuilding from a scene walk. Dispatch then runs over
 * that snapshot of strong references, so callbacks may add or remove listeners freely. Queued
 * input is collected under a mutex and drained once per frame, with the touches that are down
 * tracked by id between phases.
 */
#include "engine/scene/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"

namespace ze {

// --- Touch and listeners -------------------------------------------------------

Touch* Touch::create(int id, const Vec2& viewPoint, const Vec2& worldPoint) {
    // The new touch belongs to the autorelease pool, so a caller that needs it beyond the pool's
    // next clearing must take a reference, as activeTouches_ does.
    auto* t = new (std::nothrow) Touch;
    if (!t) return nullptr;
    t->id_ = id;
    // Start, previous and current point begin equal, so a touch that has not moved shows no
    // movement.
    t->point_ = t->previousPoint_ = t->startPoint_ = worldPoint;
    t->viewPoint_ = t->previousViewPoint_ = t->startViewPoint_ = viewPoint;
    t->autorelease();
    return t;
}

// The current points must be saved as the previous ones before they are overwritten. Each call is
// one step, so two moves in one frame leave the previous point at the first of them and not at the
// last frame's position.
void Touch::moveTo(const Vec2& viewPoint, const Vec2& worldPoint) {
    previousPoint_ = point_;
    previousViewPoint_ = viewPoint_;
    point_ = worldPoint;
    viewPoint_ = viewPoint;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createObject<EventListenerTouchOneByOne>();
}

// A claim is recorded when onTouchBegan returns true and lasts until the touch ends, is cancelled
// or the listener is detached. The comparison is by pointer, not by touch id.
bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(claimed_.begin(), claimed_.end(), touch) != claimed_.end();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createObject<EventListenerTouchAllAtOnce>();
}

EventListenerKeyboard* EventListenerKeyboard::create() { return createObject<EventListenerKeyboard>(); }

EventListenerCustom* EventListenerCustom::create(const std::string& name,
                                                 const std::function<void(EventCustom*)>& callback) {
    return createObject<EventListenerCustom>(name, callback);
}

bool EventListenerCustom::init(const std::string& name, const std::function<void(EventCustom*)>& callback) {
    name_ = name;
    callback_ = callback;
    return true;
}

// --- Registration --------------------------------------------------------------

EventDispatcher* EventDispatcher::getInstance() {
    static EventDispatcher* instance = new EventDispatcher;
    return instance;
}

// The sequence number grows with each registration and breaks ties wherever priority and position
// are equal. A listener that is removed and added again gets a new number and so goes behind its
// equals.
void EventDispatcher::addListener(EventListener* listener) {
    listener->registered_ = true;
    listener->sequence_ = ++sequence_;
    listeners_.pushBack(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ZE_LOG("EventDispatcher: null listener or node");
        return;
    }
    if (listener->registered_) {
        ZE_LOG("EventDispatcher: the listener is registered already");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // On a node that is not running the listener starts paused and hears nothing until
    // resumeEventListenersForTarget clears the flag.
    listener->paused_ = !node->isRunning();
    byNode_[node].push_back(listener);
    addListener(listener);
    // The place is found later, in sortIfDirty, so adding many listeners costs one pass. emplace
    // leaves an existing entry alone: a node already marked true, for its whole subtree, must not
    // be narrowed to false.
    if (orderOf(listener->type_) && inOrderedTree(node)) pending_.emplace(node, false);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (listener->registered_) {
        ZE_LOG("EventDispatcher: the listener is registered already");
        return;
    }
    if (priority == 0) {
        ZE_LOG("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; using 1");
        priority = 1;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    // No node governs this listener, so it is live from the start, and pausing a node's listeners
    // does not reach it.
    listener->paused_ = false;
    addListener(listener);
    placeFixed(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* l = EventListenerCustom::create(name, callback);
    // Priority 1 puts the callback after custom listeners bound to nodes, which count as priority
    // 0.
    if (l) addEventListenerWithFixedPriority(l, 1);
    return l;
}

// Undoes registration in all the places that know the listener. Callers hold a strong reference
// across the call, since dropping it from listeners_ may release the last one kept here.
void EventDispatcher::detach(EventListener* listener) {
    listener->registered_ = false;
    // Must come before node_ is cleared: unplace picks the list to search by node_ and the sign of
    // the priority.
    unplace(listener);
    if (listener->node_) {
        auto it = byNode_.find(listener->node_);
        if (it != byNode_.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), listener), v.end());
            if (v.empty()) byNode_.erase(it);
        }
        listener->node_ = nullptr;
    }
    // Forgetting the claims keeps a removed listener from being matched with a touch later on.
    if (listener->type_ == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    listeners_.eraseObject(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    RefPtr<EventListener> keep(listener);
    detach(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = byNode_.find(node);
    if (it != byNode_.end()) {
        // A copy is needed because detach erases from this very vector, and drops the map entry
        // once the vector is empty.
        std::vector<RefPtr<EventListener>> victims(it->second.begin(), it->second.end());
        for (auto& l : victims) detach(l.get());
    }
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
        if (Node* p = node->getProtectedNode()) removeEventListenersForTarget(p, true);
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<RefPtr<EventListener>> victims;
    for (EventListener* l : listeners_)
        if (l->type_ == EventListener::Type::Custom && static_cast<EventListenerCustom*>(l)->name_ == name)
            victims.emplace_back(l);
    for (auto& l : victims) detach(l.get());
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<EventListener>> victims(listeners_.begin(), listeners_.end());
    // Dropping the order first clears each placed_ flag, so the unplace inside each detach returns
    // at once instead of leaving a gap.
    markSceneGraphDirty();  // nothing is left to keep in order
    for (auto& l : victims) detach(l.get());
}

// Node-bound listeners are refused, as their place comes from the scene graph. The sequence number
// stays, so among equals the listener is placed by its registration and not by the time of this
// change: number 3 moved to priority 5 comes before number 7 already there.
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->registered_ || listener->node_) return;
    if (fixedPriority == 0) {
        ZE_LOG("EventDispatcher::setPriority: 0 is reserved for scene-graph listeners");
        return;
    }
    if (listener->fixedPriority_ != fixedPriority) {
        // The old priority is still needed here, since its sign tells which list holds the
        // listener.
        unplace(listener);
        listener->fixedPriority_ = fixedPriority;
        placeFixed(listener);
    }
}

// Pausing touches just the flag, which dispatch tests before each call. The listener keeps its
// place in the order, so nothing has to be sorted when it resumes.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    auto it = byNode_.find(node);
    if (it != byNode_.end())
        for (EventListener* l : it->second) l->paused_ = true;
    if (recursive && node) {
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
        if (Node* p = node->getProtectedNode()) pauseEventListenersForTarget(p, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    auto it = byNode_.find(node);
    if (it != byNode_.end())
        for (EventListener* l : it->second) l->paused_ = false;
    if (recursive && node) {
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
        if (Node* p = node->getProtectedNode()) resumeEventListenersForTarget(p, true);
    }
}

// --- Ordering ------------------------------------------------------------------

namespace {

Node* ownerOf(const Node* node) { return node->getParentOrOwner(); }

// The root has depth 0. The climb goes through owners, so a protected node counts as one level
// below the node that holds it.
size_t depthOf(const Node* node) {
    size_t depth = 0;
    for (const Node* up = ownerOf(node); up; up = ownerOf(up)) ++depth;
    return depth;
}

// Where a node comes in its owner's walk: children of negative local z, the
// owner itself, its protected node, the other children.
int placeUnderOwner(const Node* node) {
    if (!node->getParent()) return 2;  // the protected node
    return node->getLocalZOrder() < 0 ? 0 : 3;
}

// Whether `a` comes before `b` in the walk of their tree in drawing order
// (Node::walkInDrawingOrder): the answer of that walk, found from the two
// nodes' paths to the root without walking. Both are in one tree.
bool drawnBefore(const Node* a, const Node* b) {
    if (a == b) return false;
    size_t da = depthOf(a), db = depthOf(b);
    // belowX and belowY remember the last node left behind on each climb. With a at depth 3 and b
    // at depth 1, x climbs two levels; if it arrives at b, belowX is the child of b on the path to
    // a, and its side decides the answer.
    const Node *x = a, *y = b, *belowX = nullptr, *belowY = nullptr;
    for (; da > db; --da) belowX = x, x = ownerOf(x);
    for (; db > da; --db) belowY = y, y = ownerOf(y);
    if (x == y) {
        // One is above the other: the owner itself comes between its children
        // of negative z and the rest.
        return belowX ? placeUnderOwner(belowX) < 1 : placeUnderOwner(belowY) > 1;
    }
    while (ownerOf(x) != ownerOf(y)) x = ownerOf(x), y = ownerOf(y);
    // x and y are now different nodes under one owner, each the branch that leads to a or b, so
    // comparing these two settles the order of everything below them.
    int px = placeUnderOwner(x), py = placeUnderOwner(y);
    if (px != py) return px < py;
    // Two children on one side of their parent: sorted by (local z, arrival).
    if (x->getLocalZOrder() != y->getLocalZOrder()) return x->getLocalZOrder() < y->getLocalZOrder();
    return x->getOrderOfArrival() < y->getOrderOfArrival();
}

} // namespace

// Listeners bound to nodes: front-most first, that is the highest global z, then
// drawn last; one node's listeners in registration order.
bool EventDispatcher::graphBefore(const EventListener* a, const EventListener* b) {
    const Node* na = a->getAssociatedNode();
    const Node* nb = b->getAssociatedNode();
    // Listeners of one node have no drawing order between them, so registration decides. This test
    // also keeps equal nodes from reaching drawnBefore.
    if (na == nb) return a->sequence_ < b->sequence_;
    float za = na->getGlobalZOrder(), zb = nb->getGlobalZOrder();
    if (za != zb) return za > zb;
    // The arguments are swapped on purpose: if b's node is drawn first, a's node lies in front of
    // it and a is called first.
    return drawnBefore(nb, na);
}

bool EventDispatcher::fixedBefore(const EventListener* a, const EventListener* b) {
    if (a->getFixedPriority() != b->getFixedPriority()) return a->getFixedPriority() < b->getFixedPriority();
    return a->sequence_ < b->sequence_;
}

// Stores each listener's index in its list so that unplace can find the slot without a search.
// After an insertion at index 2 only the entries from 2 on have shifted, so numbering starts
// there. The list must hold no null entries from that index on.
void EventDispatcher::number(std::vector<EventListener*>& v, size_t from) {
    for (size_t i = from; i < v.size(); ++i) {
        v[i]->placed_ = true;
        v[i]->orderIndex_ = i;
    }
}

namespace {

// Every node from `root` down, protected nodes included, in no set order.
template <class Fn>
void forSubtree(Node* root, Fn&& fn) {
    // An explicit stack takes the place of recursion, so a deep tree does not use up the call
    // stack.
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        fn(n);
        for (Node* child : n->getChildren()) stack.push_back(child);
        if (Node* p = n->getProtectedNode()) stack.push_back(p);
    }
}

} // namespace

// Null means that no order is kept for the type: custom listeners are sorted anew for each event
// in dispatchEvent.
EventDispatcher::Order* EventDispatcher::orderOf(EventListener::Type type) {
    switch (type) {
    case EventListener::Type::TouchOneByOne: return &touchOne_;
    case EventListener::Type::TouchAllAtOnce: return &touchAll_;
    case EventListener::Type::Keyboard: return &keyboard_;
    case EventListener::Type::Custom: break;
    }
    return nullptr;
}

// Tells whether a change to this node must be noted. While a rebuild is due the answer is false,
// since the rebuild reads the whole scene anyway. Nodes in a detached tree or in another scene
// have a different root and are skipped too.
bool EventDispatcher::inOrderedTree(const Node* node) const {
    if (rebuildOrder_ || !node) return false;
    const Node* root = node;
    while (Node* up = ownerOf(root)) root = up;
    return root == orderedScene_.get();
}

// The costly way out, for changes too broad to follow node by node. The next sortIfDirty walks the
// running scene again; until then, single changes are not recorded.
void EventDispatcher::markSceneGraphDirty() {
    dropOrder();
    rebuildOrder_ = true;
}

void EventDispatcher::dropOrder() {
    for (Order* o : {&touchOne_, &touchAll_, &keyboard_})
        for (auto* v : {&o->negative, &o->graph, &o->positive}) {
            for (EventListener* l : *v)
                if (l) l->placed_ = false;
            v->clear();
        }
    gaps_ = 0;
    pending_.clear();
}

// Fixed-priority listeners go to their place at once, as it does not depend on the tree. If a
// rebuild is due, it will pick the listener up from listeners_.
void EventDispatcher::placeFixed(EventListener* listener) {
    Order* order = orderOf(listener->type_);
    if (!order || rebuildOrder_) return;
    auto& v = listener->fixedPriority_ < 0 ? order->negative : order->positive;
    // The binary search below dereferences the entries, so null slots have to go first.
    if (gaps_) closeGaps();
    auto at = std::upper_bound(v.begin(), v.end(), listener, fixedBefore);
    size_t index = static_cast<size_t>(at - v.begin());
    v.insert(at, listener);
    number(v, index);
}

// Takes a listener out of the order in constant time by leaving a null in its slot. The other
// entries keep their indexes, so many can be removed before one closeGaps pays for the compaction.
// The listener itself stays registered.
void EventDispatcher::unplace(EventListener* listener) {
    if (!listener->placed_) return;
    Order* order = orderOf(listener->type_);
    listener->placed_ = false;
    if (!order) return;
    auto& v = listener->node_ ? order->graph : listener->fixedPriority_ < 0 ? order->negative : order->positive;
    // The slot is emptied only if it really holds this listener, so a stale index cannot remove
    // another one.
    if (listener->orderIndex_ < v.size() && v[listener->orderIndex_] == listener) {
        v[listener->orderIndex_] = nullptr;
        ++gaps_;
    }
}

void EventDispatcher::closeGaps() {
    for (Order* o : {&touchOne_, &touchAll_, &keyboard_})
        for (auto* v : {&o->negative, &o->graph, &o->positive}) {
            v->erase(std::remove(v->begin(), v->end(), nullptr), v->end());
            number(*v);
        }
    gaps_ = 0;
}

// Call this once the node is attached, as the climb to the root must reach the ordered scene. The
// value true covers the whole subtree, which arrives with the node, and overwrites an earlier
// false.
void EventDispatcher::nodeAdded(Node* node) {
    if (!byNode_.empty() && inOrderedTree(node)) pending_[node] = true;
}

// Call this while the node is still attached; afterwards its root is no longer the ordered scene
// and nothing would be taken out. The listeners stay in byNode_, so adding the node again brings
// them back through nodeAdded.
void EventDispatcher::nodeRemoving(Node* node) {
    if (byNode_.empty() || !inOrderedTree(node)) return;
    forSubtree(node, [this](Node* n) {
        auto it = byNode_.find(n);
        if (it == byNode_.end()) return;
        for (EventListener* l : it->second) unplace(l);
    });
}

void EventDispatcher::nodeGlobalZChanged(Node* node) {
    // Children are left out because listeners are compared by their own node's global z, which
    // this change does not alter.
    if (byNode_.count(node) && inOrderedTree(node)) pending_.emplace(node, false);
}

void EventDispatcher::nodeDestroyed(Node* node) {
    // pending_ holds plain pointers, so an entry left behind would be dereferenced in the next
    // sortIfDirty after the node is gone.
    if (!pending_.empty()) pending_.erase(node);
}

// Works out the order of one type from scratch: the drawing walk numbers the nodes and the
// listeners are sorted by those numbers. It writes to out alone and leaves placed_ and orderIndex_
// to the caller.
void EventDispatcher::buildFromScene(EventListener::Type type, Order& out) {
    std::unordered_map<const Node*, size_t> drawIndex;
    if (!byNode_.empty()) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            size_t next = 0;
            scene->walkInDrawingOrder([&](Node* n) { drawIndex[n] = next++; });
        }
    }
    out = Order();
    for (EventListener* l : listeners_) {
        if (l->type_ != type) continue;
        if (l->node_) {
            // A node that the walk did not reach is not in the running scene, so its listener gets
            // no place and no events of this type.
            if (drawIndex.count(l->node_)) out.graph.push_back(l);
        } else if (l->fixedPriority_ < 0) {
            out.negative.push_back(l);
        } else {
            out.positive.push_back(l);
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    // listeners_ is in registration order, and a stable sort keeps that order among equal
    // priorities.
    std::stable_sort(out.negative.begin(), out.negative.end(), byPriority);
    std::stable_sort(out.positive.begin(), out.positive.end(), byPriority);
    // Front-most first: drawn last means the highest (global z, drawing index).
    std::stable_sort(out.graph.begin(), out.graph.end(), [&](const EventListener* a, const EventListener* b) {
        float za = a->node_->getGlobalZOrder(), zb = b->node_->getGlobalZOrder();
        if (za != zb) return za > zb;
        size_t ia = drawIndex[a->node_], ib = drawIndex[b->node_];
        if (ia != ib) return ia > ib;
        return a->sequence_ < b->sequence_;
    });
}

// The scene is recorded along with the order, so that sortIfDirty can notice when another scene is
// running. With no running scene the graph lists come out empty and the fixed ones still work.
void EventDispatcher::rebuildOrder() {
    dropOrder();
    orderedScene_ = Director::getInstance()->getRunningScene();
    rebuildOrder_ = false;
    for (EventListener::Type type :
         {EventListener::Type::TouchOneByOne, EventListener::Type::TouchAllAtOnce, EventListener::Type::Keyboard}) {
        Order& o = *orderOf(type);
        buildFromScene(type, o);
        number(o.negative);
        number(o.graph);
        number(o.positive);
    }
}

// Brings the order up to date by the cheapest way that fits: a full rebuild, a mere closing of
// gaps, or a move of the affected listeners. Afterwards the lists hold no null entries, which
// snapshot relies on.
void EventDispatcher::sortIfDirty() {
    if (rebuildOrder_ || orderedScene_.get() != Director::getInstance()->getRunningScene()) {
        rebuildOrder();
        return;
    }
    if (pending_.empty()) {
        if (gaps_) closeGaps();
        return;
    }
    // The listeners of the changed nodes leave the order and come back at their
    // new places; the others keep theirs, as nothing that changed can reorder two
    // of them.
    std::vector<EventListener*> affected;
    auto take = [&](Node* n) {
        auto it = byNode_.find(n);
        if (it == byNode_.end()) return;
        for (EventListener* l : it->second) {
            // A node may be pending by itself and also lie below a pending subtree. The flag keeps
            // its listeners from being collected, and later inserted, twice.
            if (l->affected_) continue;
            l->affected_ = true;
            affected.push_back(l);
        }
    };
    for (const auto& [node, below] : pending_) {
        if (below) forSubtree(node, take);
        else take(node);
    }
    pending_.clear();
    for (EventListener* l : affected) l->affected_ = false;
    size_t placed = touchOne_.graph.size() + touchAll_.graph.size() + keyboard_.graph.size() - gaps_;
    // Rebuilding pays off when a large share has moved. With no gaps, 20 affected listeners among
    // 70 placed rebuild, as 80 > 70; among 100 they are merged in, as 80 is not above 100. Up to
    // 16 are merged whatever the total.
    if (affected.size() > 16 && affected.size() * 4 > placed) {
        rebuildOrder();
        return;
    }
    for (EventListener* l : affected) unplace(l);
    // The old places must be gone before the searches below, both because these dereference the
    // entries and because the moved listeners would no longer be in sorted position.
    if (gaps_) closeGaps();
    for (Order* o : {&touchOne_, &touchAll_, &keyboard_}) {
        std::vector<EventListener*> fresh;
        for (EventListener* l : affected)
            if (orderOf(l->type_) == o && inOrderedTree(l->node_)) fresh.push_back(l);
        if (fresh.empty()) continue;
        std::stable_sort(fresh.begin(), fresh.end(), graphBefore);
        std::vector<EventListener*>& graph = o->graph;
        // The common case of one moved listener is an insertion in place, without building a
        // second list.
        if (fresh.size() == 1) {
            auto at = std::upper_bound(graph.begin(), graph.end(), fresh[0], graphBefore);
            size_t index = static_cast<size_t>(at - graph.begin());
            graph.insert(at, fresh[0]);
            number(graph, index);
            continue;
        }
        std::vector<EventListener*> merged;
        merged.reserve(graph.size() + fresh.size());
        auto from = graph.begin();
        // Both lists are sorted, so each search can start where the last one ended. With graph A,
        // C, E and fresh B, D, the first turn copies A and adds B, the second copies C and adds D,
        // and E follows as the tail.
        for (EventListener* l : fresh) {
            auto at = std::upper_bound(from, graph.end(), l, graphBefore);
            merged.insert(merged.end(), from, at);
            merged.push_back(l);
            from = at;
        }
        merged.insert(merged.end(), from, graph.end());
        graph.swap(merged);
        number(graph);
    }
}

// The copy lets callbacks change the order during a dispatch, and its references keep removed
// listeners alive until the loop is over. A listener added meanwhile is not in it and misses the
// current pass.
std::vector<RefPtr<EventListener>> EventDispatcher::snapshot(EventListener::Type type) {
    sortIfDirty();
    std::vector<RefPtr<EventListener>> out;
    if (Order* o = orderOf(type)) {
        out.reserve(o->negative.size() + o->graph.size() + o->positive.size());
        for (auto* v : {&o->negative, &o->graph, &o->positive})
            for (EventListener* l : *v) out.emplace_back(l);
    }
    return out;
}

// The references end with this call, so the plain pointers must not be kept past the removal of a
// listener.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) {
    std::vector<EventListener*> out;
    for (auto& l : snapshot(type)) out.push_back(l.get());
    return out;
}

// Answers from a fresh walk of the scene, without reading or changing the maintained lists, so it
// can be compared with orderedListeners.
std::vector<EventListener*> EventDispatcher::sortedListenersFromScene(EventListener::Type type) {
    std::vector<EventListener*> out;
    if (!orderOf(type)) return out;
    Order o;
    buildFromScene(type, o);
    for (auto* v : {&o.negative, &o.graph, &o.positive}) out.insert(out.end(), v->begin(), v->end());
    return out;
}

// --- Dispatch ------------------------------------------------------------------

namespace {
// Asked right before a callback and not when the snapshot is taken, since an earlier callback may
// have removed, disabled or paused this listener.
bool live(const EventListener* l) { return l->isRegistered() && l->isEnabled() && !l->isPaused(); }
} // namespace

// Offers each touch to the one-by-one listeners first and gathers those that nobody swallowed for
// the all-at-once listeners. It does not test enabled_, which lets dispatchQueuedInput deliver
// cancels while dispatching is switched off.
void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    EventTouch event(phase, touches);
    std::vector<Touch*> unswallowed;

    auto oneByOne = snapshot(EventListener::Type::TouchOneByOne);
    for (Touch* touch : touches) {
        bool swallowed = false;
        if (phase == TouchPhase::Began) {
            for (auto& ref : oneByOne) {
                auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
                if (!live(l) || !l->onTouchBegan) continue;
                // One event object serves the whole loop; its touch list names all the touches of
                // this phase, not just the one being offered.
                event.setCurrentTarget(l->getAssociatedNode());
                if (l->onTouchBegan(touch, &event)) {
                    // The callback may have removed its own listener. detach has then cleared the
                    // claims already, and a new one would outlive the touch.
                    if (l->isRegistered()) l->claimed_.push_back(touch);
                    // A claim without swallowing lets the touch travel on, so several listeners
                    // can follow the same finger.
                    if (l->swallow_) {
                        swallowed = true;
                        break;
                    }
                }
            }
        } else {
            for (auto& ref : oneByOne) {
                auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
                auto it = std::find(l->claimed_.begin(), l->claimed_.end(), touch);
                if (it == l->claimed_.end()) continue;
                // Read before the handler runs, so a change made inside the handler takes effect
                // from the next event.
                bool swallows = l->swallow_;
                // The claim is dropped before the handler is called, as a handler that removes its
                // listener clears this vector and would invalidate the iterator. It is dropped for
                // paused or disabled listeners too, so none is left holding a finished touch.
                if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) l->claimed_.erase(it);
                if (l->isRegistered() && l->isEnabled() && !l->isPaused()) {
                    event.setCurrentTarget(l->getAssociatedNode());
                    const auto& handler = phase == TouchPhase::Moved   ? l->onTouchMoved
                                          : phase == TouchPhase::Ended ? l->onTouchEnded
                                                                       : l->onTouchCancelled;
                    if (handler) handler(touch, &event);
                }
                // A paused or disabled listener that claimed the touch still swallows it: the
                // touch does not pass to others halfway through.
                if (swallows) {
                    swallowed = true;
                    break;
                }
            }
        }
        if (!swallowed) unswallowed.push_back(touch);
    }

    if (unswallowed.empty()) return;
    EventTouch allEvent(phase, unswallowed);
    // This snapshot is taken after the one-by-one callbacks have run, so it already reflects what
    // they added or removed.
    for (auto& ref : snapshot(EventListener::Type::TouchAllAtOnce)) {
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(ref.get());
        if (!live(l)) continue;
        const auto& handler = phase == TouchPhase::Began   ? l->onTouchesBegan
                              : phase == TouchPhase::Moved ? l->onTouchesMoved
                              : phase == TouchPhase::Ended ? l->onTouchesEnded
                                                           : l->onTouchesCancelled;
        allEvent.setCurrentTarget(l->getAssociatedNode());
        if (handler) handler(unswallowed, &allEvent);
    }
}

// Keys have no swallowing: each live listener in the snapshot is called, front-most nodes before
// those behind them.
void EventDispatcher::dispatchKey(EventKeyboard* event) {
    for (auto& ref : snapshot(EventListener::Type::Keyboard)) {
        auto* l = static_cast<EventListenerKeyboard*>(ref.get());
        if (!live(l)) continue;
        event->setCurrentTarget(l->getAssociatedNode());
        const auto& handler = event->isPressed() ? l->onKeyPressed : l->onKeyReleased;
        if (handler) handler(event->getKeyCode(), event);
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !enabled_) return;
    switch (event->getType()) {
    case Event::Type::Touch: {
        auto* t = static_cast<EventTouch*>(event);
        dispatchTouches(t->getPhase(), t->getTouches());
        break;
    }
    case Event::Type::Keyboard: dispatchKey(static_cast<EventKeyboard*>(event)); break;
    case Event::Type::Custom: {
        auto* c = static_cast<EventCustom*>(event);
        std::vector<RefPtr<EventListener>> matching;
        // Matches are collected before the first call, since a callback may change listeners_ and
        // break the iteration.
        for (EventListener* l : listeners_)
            if (l->type_ == EventListener::Type::Custom && static_cast<EventListenerCustom*>(l)->name_ == c->getEventName())
                matching.emplace_back(l);
        // Node-bound listeners carry priority 0 and so run between the negative and the positive
        // ones. Among equals registration order holds; drawing order plays no part for custom
        // events.
        std::stable_sort(matching.begin(), matching.end(), [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
            return a->fixedPriority_ < b->fixedPriority_;
        });
        for (auto& ref : matching) {
            auto* l = static_cast<EventListenerCustom*>(ref.get());
            if (!live(l) || !l->callback_) continue;
            c->setCurrentTarget(l->getAssociatedNode());
            l->callback_(c);
        }
        break;
    }
    }
}

// The callbacks run before this returns, and the event lives on the stack, so a listener must not
// keep the pointer.
void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom event(name, userData);
    dispatchEvent(&event);
}

// --- Input queue ---------------------------------------------------------------

void EventDispatcher::queueTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (points.empty()) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    Queued q;
    q.phase = phase;
    // Points wait in view pixels and are converted at dispatch, so they follow the scale in force
    // then.
    q.points = points;
    queue_.push_back(std::move(q));
}

void EventDispatcher::queueKey(KeyCode key, bool pressed) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    Queued q;
    q.isKey = true;
    q.key = key;
    q.pressed = pressed;
    queue_.push_back(std::move(q));
}

// Delivers what was queued, in order of arrival. With drop set, keys are discarded, while touches
// are still followed so that their state is right when listeners are served again.
void EventDispatcher::dispatchQueuedInput(bool drop) {
    std::vector<Queued> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapping keeps the lock short and leaves it free while callbacks run. Input queued by a
        // callback lands in the emptied queue and waits for the next call.
        batch.swap(queue_);
    }
    Director* director = Director::getInstance();
    uint64_t frame = director->getTotalFrames();
    for (Queued& q : batch) {
        if (q.isKey) {
            if (drop) continue;
            EventKeyboard event(q.key, q.pressed);
            dispatchEvent(&event);
            continue;
        }
        // The touches of this phase that listeners hear of; the bookkeeping below
        // covers every known touch, heard or not. A switched-off dispatcher is as
        // quiet as a transition: listeners holding a touch still learn its end.
        const bool quiet = drop || !enabled_;
        std::vector<Touch*> touches;
        std::vector<Touch*> ending;
        bool ends = q.phase == TouchPhase::Ended || q.phase == TouchPhase::Cancelled;
        for (const TouchPoint& p : q.points) {
            Vec2 view(p.x, p.y);
            Vec2 world = director->convertToGL(view);
            auto it = activeTouches_.find(p.id);
            Touch* t = nullptr;
            if (q.phase == TouchPhase::Began) {
                if (it != activeTouches_.end()) continue;  // already down
                t = Touch::create(p.id, view, world);
                activeTouches_[p.id] = t;
                // A touch that began unheard stays so until it ends, even if listeners are served
                // again meanwhile. They would otherwise get a move or an end without the
                // beginning.
                if (quiet) unheardTouches_.insert(p.id);
            } else {
                if (it == activeTouches_.end()) continue;  // unknown id
                t = it->second.get();
                // Points are updated in quiet times too, so the first move heard afterwards does
                // not jump from an old position.
                t->moveTo(view, world);
            }
            if (ends) ending.push_back(t);
            if (!unheardTouches_.count(p.id)) touches.push_back(t);
        }
        // This runs before the dispatch, so the id is free again for a new touch later in the same
        // batch, while endedTouches_ keeps the object valid for the callbacks.
        for (Touch* t : ending) {
            // Kept alive until the frame after this one, so next-frame callbacks may read them.
            endedTouches_.emplace_back(frame, t);
            activeTouches_.erase(t->getId());
            unheardTouches_.erase(t->getId());
        }
        if (touches.empty()) continue;
        if (!quiet) {
            // Moves in quiet times end up in neither branch: the touch has its new position, but
            // no listener is told.
            dispatchTouches(q.phase, touches);
        } else if (ends) {
            // A touch taken before the transition (or the switch-off) lifted
            // meanwhile: its listeners learn that it is over, as a cancel.
            dispatchTouches(TouchPhase::Cancelled, touches);
        }
    }
}

// The comparison is strict: a touch that ended in frame 10 survives the call for frame 10 and goes
// in the call for frame 11.
void EventDispatcher::releaseEndedTouches(uint64_t frame) {
    endedTouches_.erase(std::remove_if(endedTouches_.begin(), endedTouches_.end(),
                                       [frame](const std::pair<uint64_t, RefPtr<Touch>>& e) { return e.first < frame; }),
                        endedTouches_.end());
}

void EventDispatcher::reset() {
    removeAllEventListeners();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
    }
    // A finger still down is forgotten here; its later moves and its end carry an unknown id and
    // are skipped, until a new beginning registers it.
    activeTouches_.clear();
    unheardTouches_.clear();
    endedTouches_.clear();
    byNode_.clear();
    enabled_ = true;
    markSceneGraphDirty();
}

} // namespace ze
