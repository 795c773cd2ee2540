#pragma once
// Dispatch of touches, keys and custom events to listeners.
//
// Order: fixed priorities below 0 (ascending), then listeners bound to nodes,
// front-most (drawn last) first, then fixed priorities above 0 (ascending);
// equal fixed priorities in registration order. A listener added during a
// dispatch takes part from the next event; a removed one gets nothing more.
// Touches are first offered one by one; a touch taken by a swallowing listener
// reaches nobody behind it, all-at-once listeners included.
//
// The order is kept between events and brought up to date at the next dispatch
// from what changed since: nodes tell the dispatcher when they join or leave a
// parent, change their place among siblings or their global z, and only the
// listeners of the nodes concerned are taken out and put back in. A new running
// scene, or a change that concerns a large part of the listeners, rebuilds the
// order from a walk of the scene in drawing order.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListener.h"

namespace ze {

class Node;
class Touch;

struct TouchPoint {
    int id = 0;
    float x = 0, y = 0;  // view pixels, y down
};

class EventDispatcher {
public:
    static EventDispatcher* getInstance();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                const std::function<void(EventCustom*)>& callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    // Changes the fixed priority of a registered fixed-priority listener.
    void setPriority(EventListener* listener, int fixedPriority);

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // Synchronous dispatch on the render thread.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    // Input from the platform side or the desktop view, any thread; dispatched in
    // arrival order by dispatchQueuedInput (the frame's input step).
    void queueTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
    void queueKey(KeyCode key, bool pressed);
    // Dispatches the queued input. With drop (transitions) listeners get nothing,
    // yet the touches down are still followed: one taken before and lifted now is
    // cancelled for the listeners that took it, and one that begins now reaches
    // nobody until it ends. Keys are discarded.
    void dispatchQueuedInput(bool drop = false);
    // Releases the touches whose end was dispatched before frame `frame`.
    void releaseEndedTouches(uint64_t frame);
    // The touches now down, by id.
    size_t activeTouchCount() const { return activeTouches_.size(); }

    // The running scene changed: the listener order is rebuilt from the scene at
    // the next dispatch.
    void markSceneGraphDirty();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Drops every listener, touch and queued input (engine restart).
    void reset();

    // The listeners of a kind in dispatch order (tests).
    std::vector<EventListener*> orderedListeners(EventListener::Type type);
    // The same, sorted afresh from a walk of the running scene; the kept order is
    // left as it is (tests compare the two).
    std::vector<EventListener*> sortedListenersFromScene(EventListener::Type type);

private:
    friend class Node;

    // The dispatch order of one listener kind: fixed priorities below 0, listeners
    // bound to nodes of the running scene, fixed priorities above 0. A listener
    // taken out leaves a null slot until the next dispatch closes the gaps.
    struct Order {
        std::vector<EventListener*> negative, graph, positive;
    };

    EventDispatcher() = default;
    void addListener(EventListener* listener);
    void detach(EventListener* listener);
    Order* orderOf(EventListener::Type type);
    void sortIfDirty();
    void rebuildOrder();
    void dropOrder();
    void buildFromScene(EventListener::Type type, Order& out);
    void placeFixed(EventListener* listener);
    void unplace(EventListener* listener);
    void closeGaps();
    bool inOrderedTree(const Node* node) const;
    static bool graphBefore(const EventListener* a, const EventListener* b);
    static bool fixedBefore(const EventListener* a, const EventListener* b);
    // Marks the listeners of v placed at their indices, from `from` on.
    static void number(std::vector<EventListener*>& v, size_t from = 0);
    std::vector<RefPtr<EventListener>> snapshot(EventListener::Type type);

    // From Node: `node` (with what hangs below it) joined a parent or an owner;
    // is about to leave it; changed its place among its siblings; changed its
    // global z; is being destroyed.
    void nodeAdded(Node* node);
    void nodeRemoving(Node* node);
    void nodeReordered(Node* node) { nodeAdded(node); }
    void nodeGlobalZChanged(Node* node);
    void nodeDestroyed(Node* node);
    void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchKey(EventKeyboard* event);

    struct Queued {
        bool isKey = false;
        TouchPhase phase = TouchPhase::Began;
        std::vector<TouchPoint> points;
        KeyCode key = KeyCode::None;
        bool pressed = false;
    };

    RefVector<EventListener> listeners_;  // registration order
    std::unordered_map<Node*, std::vector<EventListener*>> byNode_;
    Order touchOne_, touchAll_, keyboard_;
    // The scene the order was built for; a different running scene rebuilds it.
    WeakPtr<Node> orderedScene_;
    bool rebuildOrder_ = true;
    size_t gaps_ = 0;
    // Nodes whose listeners are to be put in place again at the next dispatch;
    // true: with every node below them.
    std::unordered_map<Node*, bool> pending_;
    bool enabled_ = true;
    uint64_t sequence_ = 0;

    std::mutex queueMutex_;
    std::vector<Queued> queue_;

    std::unordered_map<int, RefPtr<Touch>> activeTouches_;
    std::unordered_set<int> unheardTouches_;  // down, but began while input was dropped
    std::vector<std::pair<uint64_t, RefPtr<Touch>>> endedTouches_;
};

} // namespace ze
