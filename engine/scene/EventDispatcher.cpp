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
    auto* t = new (std::nothrow) Touch;
    if (!t) return nullptr;
    t->id_ = id;
    t->point_ = t->previousPoint_ = t->startPoint_ = worldPoint;
    t->viewPoint_ = t->previousViewPoint_ = t->startViewPoint_ = viewPoint;
    t->autorelease();
    return t;
}

void Touch::moveTo(const Vec2& viewPoint, const Vec2& worldPoint) {
    previousPoint_ = point_;
    previousViewPoint_ = viewPoint_;
    point_ = worldPoint;
    viewPoint_ = viewPoint;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createObject<EventListenerTouchOneByOne>();
}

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

void EventDispatcher::addListener(EventListener* listener) {
    listener->registered_ = true;
    listener->sequence_ = ++sequence_;
    listeners_.pushBack(listener);
    listenersDirty_ = true;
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
    listener->paused_ = !node->isRunning();
    byNode_[node].push_back(listener);
    addListener(listener);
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
    listener->paused_ = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* l = EventListenerCustom::create(name, callback);
    if (l) addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::detach(EventListener* listener) {
    listener->registered_ = false;
    if (listener->node_) {
        auto it = byNode_.find(listener->node_);
        if (it != byNode_.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), listener), v.end());
            if (v.empty()) byNode_.erase(it);
        }
        listener->node_ = nullptr;
    }
    if (listener->type_ == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    listenersDirty_ = true;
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
    for (auto& l : victims) detach(l.get());
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->registered_ || listener->node_) return;
    if (fixedPriority == 0) {
        ZE_LOG("EventDispatcher::setPriority: 0 is reserved for scene-graph listeners");
        return;
    }
    if (listener->fixedPriority_ != fixedPriority) {
        listener->fixedPriority_ = fixedPriority;
        listenersDirty_ = true;
    }
}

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

void EventDispatcher::sortIfDirty() {
    if (!sceneGraphDirty_ && !listenersDirty_) return;
    std::unordered_map<const Node*, size_t> drawIndex;
    if (!byNode_.empty()) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            size_t next = 0;
            scene->walkInDrawingOrder([&](Node* n) { drawIndex[n] = next++; });
        }
    }
    auto build = [&](EventListener::Type type, std::vector<EventListener*>& out) {
        std::vector<EventListener*> negative, graph, positive;
        for (EventListener* l : listeners_) {
            if (l->type_ != type) continue;
            if (l->node_) {
                if (drawIndex.count(l->node_)) graph.push_back(l);
            } else if (l->fixedPriority_ < 0) {
                negative.push_back(l);
            } else {
                positive.push_back(l);
            }
        }
        auto byPriority = [](const EventListener* a, const EventListener* b) {
            return a->fixedPriority_ < b->fixedPriority_;
        };
        std::stable_sort(negative.begin(), negative.end(), byPriority);
        std::stable_sort(positive.begin(), positive.end(), byPriority);
        // Front-most first: drawn last means the highest (global z, drawing index).
        std::stable_sort(graph.begin(), graph.end(), [&](const EventListener* a, const EventListener* b) {
            float za = a->node_->getGlobalZOrder(), zb = b->node_->getGlobalZOrder();
            if (za != zb) return za > zb;
            size_t ia = drawIndex[a->node_], ib = drawIndex[b->node_];
            if (ia != ib) return ia > ib;
            return a->sequence_ < b->sequence_;
        });
        out.clear();
        out.insert(out.end(), negative.begin(), negative.end());
        out.insert(out.end(), graph.begin(), graph.end());
        out.insert(out.end(), positive.begin(), positive.end());
    };
    build(EventListener::Type::TouchOneByOne, sortedTouchOne_);
    build(EventListener::Type::TouchAllAtOnce, sortedTouchAll_);
    build(EventListener::Type::Keyboard, sortedKeyboard_);
    sceneGraphDirty_ = listenersDirty_ = false;
}

std::vector<RefPtr<EventListener>> EventDispatcher::snapshot(EventListener::Type type) {
    sortIfDirty();
    const std::vector<EventListener*>* src = nullptr;
    switch (type) {
    case EventListener::Type::TouchOneByOne: src = &sortedTouchOne_; break;
    case EventListener::Type::TouchAllAtOnce: src = &sortedTouchAll_; break;
    case EventListener::Type::Keyboard: src = &sortedKeyboard_; break;
    case EventListener::Type::Custom: break;
    }
    std::vector<RefPtr<EventListener>> out;
    if (src) {
        out.reserve(src->size());
        for (EventListener* l : *src) out.emplace_back(l);
    }
    return out;
}

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) {
    std::vector<EventListener*> out;
    for (auto& l : snapshot(type)) out.push_back(l.get());
    return out;
}

// --- Dispatch ------------------------------------------------------------------

namespace {
bool live(const EventListener* l) { return l->isRegistered() && l->isEnabled() && !l->isPaused(); }
} // namespace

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
                event.setCurrentTarget(l->getAssociatedNode());
                if (l->onTouchBegan(touch, &event)) {
                    if (l->isRegistered()) l->claimed_.push_back(touch);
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
                bool swallows = l->swallow_;
                if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) l->claimed_.erase(it);
                if (l->isRegistered() && l->isEnabled() && !l->isPaused()) {
                    event.setCurrentTarget(l->getAssociatedNode());
                    const auto& handler = phase == TouchPhase::Moved   ? l->onTouchMoved
                                          : phase == TouchPhase::Ended ? l->onTouchEnded
                                                                       : l->onTouchCancelled;
                    if (handler) handler(touch, &event);
                }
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
        for (EventListener* l : listeners_)
            if (l->type_ == EventListener::Type::Custom && static_cast<EventListenerCustom*>(l)->name_ == c->getEventName())
                matching.emplace_back(l);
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

void EventDispatcher::dispatchQueuedInput(bool drop) {
    std::vector<Queued> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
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
        // covers every known touch, heard or not.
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
                if (drop) unheardTouches_.insert(p.id);
            } else {
                if (it == activeTouches_.end()) continue;  // unknown id
                t = it->second.get();
                t->moveTo(view, world);
            }
            if (ends) ending.push_back(t);
            if (!unheardTouches_.count(p.id)) touches.push_back(t);
        }
        for (Touch* t : ending) {
            // Kept alive until the frame after this one, so next-frame callbacks may read them.
            endedTouches_.emplace_back(frame, t);
            activeTouches_.erase(t->getId());
            unheardTouches_.erase(t->getId());
        }
        if (!enabled_ || touches.empty()) continue;
        if (!drop) {
            dispatchTouches(q.phase, touches);
        } else if (ends) {
            // A touch taken before the transition lifted during it: its listeners
            // learn that it is over, as a cancel (nothing is pressed meanwhile).
            dispatchTouches(TouchPhase::Cancelled, touches);
        }
    }
}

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
    activeTouches_.clear();
    unheardTouches_.clear();
    endedTouches_.clear();
    byNode_.clear();
    enabled_ = true;
    sceneGraphDirty_ = listenersDirty_ = true;
}

} // namespace ze
