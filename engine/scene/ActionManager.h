#pragma once
// Runs actions per target. Targets are stepped in the order of their first
// running action, their actions in running order; an action started during a
// pass is stepped from the next pass on. Actions of paused targets (nodes that
// are not running) wait. Actions may stop themselves or others, or remove their
// node, during their step.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"

namespace ze {

class Action;
class Node;

class ActionManager {
public:
    static ActionManager* getInstance();

    // Starts the action on target at once (startWithTarget). Retains both while running.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One action pass.
    void update(float dt);

    void reset() { removeAllActions(); }

private:
    struct Slot {
        Action* action;      // retained; null once removed during a pass
        uint64_t startPass;  // the pass that started it (not stepped in that pass)
    };
    struct Entry {
        Node* target = nullptr;  // retained while it has actions
        std::vector<Slot> slots;
        size_t removed = 0;
        bool paused = false;
        bool dead = false;
    };

    ActionManager() = default;
    Entry* find(const Node* target) const;
    void removeAt(Entry* entry, size_t index);
    void dropEntry(Entry* entry);
    void compactEntry(Entry* entry);
    void sweep();

    std::vector<Entry*> order_;
    std::unordered_map<const Node*, Entry*> entries_;
    uint64_t pass_ = 1;
    bool inPass_ = false;
};

} // namespace ze
