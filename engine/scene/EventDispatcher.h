#pragma once
// Dispatch of touches, keys and custom events to listeners.
//
// Order: fixed priorities below 0 (ascending), then listeners bound to nodes,
// front-most (drawn last) first, then fixed priorities above 0 (ascending);
// equal fixed priorities in registration order. A listener added during a
// dispatch takes part from the next event; a removed one gets nothing more.
// Touches are first offered one by one; a touch taken by a swallowing listener
// reaches nobody behind it, all-at-once listeners included.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Math.h"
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

    // The node tree or a z order changed: the listener order is recomputed lazily.
    void markSceneGraphDirty() { sceneGraphDirty_ = true; }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Drops every listener, touch and queued input (engine restart).
    void reset();

    // The listeners of a kind in dispatch order (tests).
    std::vector<EventListener*> orderedListeners(EventListener::Type type);

private:
    EventDispatcher() = default;
    void addListener(EventListener* listener);
    void detach(EventListener* listener);
    void sortIfDirty();
    std::vector<RefPtr<EventListener>> snapshot(EventListener::Type type);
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
    std::vector<EventListener*> sortedTouchOne_, sortedTouchAll_, sortedKeyboard_;
    std::unordered_map<Node*, std::vector<EventListener*>> byNode_;
    bool sceneGraphDirty_ = true;
    bool listenersDirty_ = true;
    bool enabled_ = true;
    uint64_t sequence_ = 0;

    std::mutex queueMutex_;
    std::vector<Queued> queue_;

    std::unordered_map<int, RefPtr<Touch>> activeTouches_;
    std::unordered_set<int> unheardTouches_;  // down, but began while input was dropped
    std::vector<std::pair<uint64_t, RefPtr<Touch>>> endedTouches_;
};

} // namespace ze
