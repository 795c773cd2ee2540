/*
 * Carries one piece of input or one named message to the listeners. The dispatcher switches on the
 * type tag and then static_casts to the matching subclass, so the tag a subclass hands to the base
 * must fit its class. The current target is rewritten before each listener is called, so it is
 * meaningful only inside that callback.
 */
#pragma once
// Events handed to listeners.

#include <string>
#include <vector>

namespace ze {

class Node;
class Touch;

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
    Type type_;
    Node* currentTarget_ = nullptr;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventTouch : public Event {
public:
    EventTouch(TouchPhase phase, const std::vector<Touch*>& touches)
        : Event(Type::Touch), phase_(phase), touches_(touches) {}
    TouchPhase getPhase() const { return phase_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    TouchPhase phase_;
    // The list is copied but the touches are not retained: they must outlive the dispatch.
    std::vector<Touch*> touches_;
};

enum class KeyCode { None, Back, Menu, Enter, Space, Left, Right, Up, Down, Other };

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::Keyboard), key_(key), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    bool pressed_;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name, void* userData = nullptr)
        : Event(Type::Custom), name_(name), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

private:
    std::string name_;
    // Borrowed: it is handed through to the callbacks and never freed here.
    void* userData_;
};

} // namespace ze
