/*
 * Keeps one entry per target node, found through entries_ and stepped in the sequence of order_,
 * with a slot for each retained action. During a pass a removal only empties slots or marks
 * entries dead, so the indices and pointers in update stay valid; compactEntry and sweep do the
 * erasing after the pass, or at once outside one. A removed action is stopped and then released,
 * and the node is released after its entry is deleted.
 */
#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace ze {

ActionManager* ActionManager::getInstance() {
    static ActionManager* instance = new ActionManager;
    return instance;
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = entries_.find(target);
    return it == entries_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        e = new Entry;
        e->target = target;
        // Only a new entry takes the paused argument; a target that already has one keeps its
        // state.
        e->paused = paused;
        target->retain();
        entries_[target] = e;
        order_.push_back(e);
    }
    action->retain();
    // An action added in pass 7 is marked 7 and skipped until pass 8. Outside a pass the mark is
    // 0, which matches no pass, so the next update steps it.
    e->slots.push_back(Slot{action, inPass_ ? pass_ : 0});
    action->startWithTarget(target);
}

// Outside a pass, removing the last action deletes the entry, so a caller must not touch it
// afterwards.
void ActionManager::removeAt(Entry* e, size_t index) {
    Slot& s = e->slots[index];
    Action* a = s.action;
    if (!a) return;
    s.action = nullptr;
    ++e->removed;
    a->stop();
    a->release();
    if (e->removed == e->slots.size()) dropEntry(e);
    else if (!inPass_) compactEntry(e);
}

void ActionManager::compactEntry(Entry* e) {
    e->slots.erase(std::remove_if(e->slots.begin(), e->slots.end(), [](const Slot& s) { return !s.action; }),
                   e->slots.end());
    e->removed = 0;
}

void ActionManager::dropEntry(Entry* e) {
    if (e->dead) return;
    e->dead = true;
    // Leaves the map before the actions are stopped, so an action added to this node from a stop
    // gets a new entry instead of joining this one.
    entries_.erase(e->target);
    for (Slot& s : e->slots) {
        if (!s.action) continue;
        Action* a = s.action;
        s.action = nullptr;
        a->stop();
        a->release();
    }
    if (!inPass_) sweep();
}

void ActionManager::sweep() {
    std::vector<Entry*> dead;
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [&dead](Entry* e) {
                                    if (e->dead) dead.push_back(e);
                                    return e->dead;
                                }),
                 order_.end());
    // Releasing a target may destroy the node and run further code, so it waits until order_ has
    // been cleaned and the entry is gone.
    for (Entry* e : dead) {
        Node* target = e->target;
        delete e;
        target->release();
    }
}

void ActionManager::removeAllActions() {
    // Works on a copy, because outside a pass each dropEntry erases from order_.
    std::vector<Entry*> all = order_;
    for (Entry* e : all) dropEntry(e);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Entry* e = find(target)) dropEntry(e);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* e = find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i].action == action) {
            removeAt(e, i);
            return;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i].action && e->slots[i].action->getTag() == tag) {
            removeAt(e, i);
            return;
        }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    // The node and the tagged actions are retained and collected first, since each removal may
    // shift the slots or delete the entry.
    RefPtr<Node> keep(target);
    std::vector<RefPtr<Action>> tagged;
    for (const Slot& s : e->slots)
        if (s.action && s.action->getTag() == tag) tagged.emplace_back(s.action);
    for (auto& a : tagged) removeAction(a.get());
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = find(target);
    if (!e) return nullptr;
    for (const Slot& s : e->slots)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    return e ? e->slots.size() - e->removed : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& kv : entries_) n += kv.second->slots.size() - kv.second->removed;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    ++pass_;
    inPass_ = true;
    // Both loops use indices and read the size anew, because a step may add targets or actions and
    // make the vectors reallocate.
    for (size_t i = 0; i < order_.size(); ++i) {
        Entry* e = order_[i];
        if (e->dead || e->paused) continue;
        for (size_t j = 0; j < e->slots.size(); ++j) {
            Action* a = e->slots[j].action;
            if (!a || e->slots[j].startPass == pass_) continue;
            // Keeps the action alive if it removes itself during its own step.
            RefPtr<Action> keep(a);
            a->step(dt);
            if (e->dead) break;
            // The slot is compared again because the step may have emptied it; then the action has
            // already been stopped.
            if (e->slots[j].action == a && a->isDone()) removeAt(e, j);
            if (e->dead) break;
        }
    }
    inPass_ = false;
    for (Entry* e : order_)
        if (!e->dead && e->removed) compactEntry(e);
    sweep();
}

} // namespace ze
