// The dispatch order kept between events against the order sorted afresh from
// the scene. Random trees of plain nodes get random edits (children added,
// removed with and without clean-up, moved, re-ordered by local and global z,
// protected nodes set and replaced, listeners of every kind added and removed,
// fixed priorities changed, edits made by listeners while a touch or a key is
// dispatched, the running scene replaced); after every few edits the kept order
// of each listener kind must equal the fresh sort. Seeded, so a failure names
// the seed and the edit to replay.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "tests/support/SceneFixture.h"

namespace {

using Type = ze::EventListener::Type;

struct Row {
    unsigned seed;
    int nodes;         // the running scene's tree at the start
    int edits;
    double chainBias;  // how often a new node goes below the previous one (deep trees)
};

class Fuzz {
public:
    Fuzz(const Row& row, ze::Scene* first, ze::Scene* second) : row_(row), random_(row.seed) {
        scenes_[0] = first;
        scenes_[1] = second;
    }

    ze::EventDispatcher* d() { return ze::EventDispatcher::getInstance(); }
    ze::Director* director() { return ze::Director::getInstance(); }
    ze::Scene* running() { return director()->getRunningScene(); }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    size_t indexBelow(size_t n) { return static_cast<size_t>(below(static_cast<int>(n))); }
    int nonZeroPriority() {
        int p = below(6) - 3;
        return p >= 0 ? p + 1 : p;
    }

    ze::Node* rootOf(ze::Node* n) {
        while (ze::Node* up = n->getParentOrOwner()) n = up;
        return n;
    }
    ze::Node* anyNode() { return nodes_.empty() ? nullptr : nodes_[indexBelow(nodes_.size())].get(); }
    // Mostly a node of the running scene, else any node of the pool.
    ze::Node* parentCandidate() {
        if (chance(0.2) || nodes_.empty()) return chance(0.5) ? running() : anyNode();
        for (int tries = 0; tries < 8; ++tries) {
            ze::Node* n = anyNode();
            if (rootOf(n) == running()) return n;
        }
        return running();
    }

    ze::Node* newNode() {
        ze::Node* n = ze::Node::create();
        n->setName("n" + std::to_string(nextName_++));
        if (chance(0.15)) n->setGlobalZOrder(chance(0.5) ? 1.0f : -1.0f);
        nodes_.emplace_back(n);
        if (chance(0.5)) listen(n);
        return n;
    }

    ze::EventListener* makeListener(Type type) {
        if (type == Type::TouchOneByOne) {
            auto* l = ze::EventListenerTouchOneByOne::create();
            l->onTouchBegan = [this](ze::Touch*, ze::Event*) {
                editInDispatch();
                return false;
            };
            return l;
        }
        if (type == Type::TouchAllAtOnce) {
            auto* l = ze::EventListenerTouchAllAtOnce::create();
            l->onTouchesBegan = [this](const std::vector<ze::Touch*>&, ze::Event*) { editInDispatch(); };
            return l;
        }
        auto* l = ze::EventListenerKeyboard::create();
        l->onKeyPressed = [this](ze::KeyCode, ze::Event*) { editInDispatch(); };
        return l;
    }
    Type anyType() { return static_cast<Type>(below(3)); }

    void listen(ze::Node* n) {
        ze::EventListener* l = makeListener(anyType());
        d()->addEventListenerWithSceneGraphPriority(l, n);
        listeners_.emplace_back(l);
    }
    void listenFixed() {
        ze::EventListener* l = makeListener(anyType());
        d()->addEventListenerWithFixedPriority(l, nonZeroPriority());
        listeners_.emplace_back(l);
    }

    // A small tree of new nodes, maybe with a protected node somewhere.
    ze::Node* newTree() {
        ze::Node* root = newNode();
        std::vector<ze::Node*> made{root};
        int more = below(5);
        for (int i = 0; i < more; ++i) {
            ze::Node* parent = made[indexBelow(made.size())];
            ze::Node* n = newNode();
            if (chance(0.15) && !parent->getProtectedNode()) parent->setProtectedNode(n);
            else parent->addChild(n, below(7) - 3);
            made.push_back(n);
        }
        return root;
    }

    void attach(ze::Node* child, ze::Node* parent) {
        if (!parent || child == parent || rootOf(parent) == child) return;
        if (chance(0.1)) parent->setProtectedNode(child);  // replaces (and cleans up) any old one
        else parent->addChild(child, below(7) - 3);
    }

    // A detached root of the pool (not a scene), or null.
    ze::Node* detachedRoot() {
        for (int tries = 0; tries < 8; ++tries) {
            ze::Node* n = anyNode();
            if (n && !n->getParentOrOwner()) return n;
        }
        return nullptr;
    }

    void edit(bool inDispatch) {
        ze::Node* n = anyNode();
        switch (below(17)) {
        case 0:
        case 1: {
            ze::Node* parent = last_ && chance(row_.chainBias) ? last_.get() : parentCandidate();
            ze::Node* tree = newTree();
            attach(tree, parent);
            last_ = tree;
            break;
        }
        case 2:
            if (ze::Node* root = detachedRoot()) attach(root, parentCandidate());
            break;
        case 3:
        case 4:
            if (n && n->getParent()) n->removeFromParentAndCleanup(chance(0.4));
            break;
        case 5:
            if (n && chance(0.2)) n->removeAllChildrenWithCleanup(chance(0.5));
            break;
        case 6:
            if (n) n->setLocalZOrder(below(7) - 3);
            break;
        case 7:
            if (n && n->getParent()) n->getParent()->reorderChild(n, below(7) - 3);
            break;
        case 8:
            if (n) n->setGlobalZOrder(chance(0.6) ? 0.0f : static_cast<float>(below(3)) - 0.5f);
            break;
        case 9:
            if (n && chance(0.4)) n->setProtectedNode(nullptr);
            break;
        case 10:
        case 11:
            if (n) listen(n);
            break;
        case 12:
            listenFixed();
            break;
        case 13:
            if (!listeners_.empty()) {
                ze::EventListener* l = listeners_[indexBelow(listeners_.size())].get();
                if (l->isRegistered() && !l->getAssociatedNode()) d()->setPriority(l, nonZeroPriority());
            }
            break;
        case 14:
            if (!listeners_.empty()) {
                size_t i = indexBelow(listeners_.size());
                d()->removeEventListener(listeners_[i].get());
                listeners_.erase(listeners_.begin() + static_cast<long>(i));
            }
            break;
        case 15:
            if (n && chance(0.3)) d()->removeEventListenersForTarget(n, chance(0.5));
            // The pool lets go of a node: a detached one is destroyed.
            if (!nodes_.empty()) nodes_.erase(nodes_.begin() + static_cast<long>(indexBelow(nodes_.size())));
            break;
        case 16:
            if (inDispatch) break;
            if (chance(0.9)) {
                dispatchWithEdits();
            } else if (chance(0.5)) {
                // Another running scene; the old one is cleaned up (its listeners go).
                ze::Scene* next = scenes_[0].get() == running() ? scenes_[1].get() : scenes_[0].get();
                director()->replaceScene(next);
                director()->stepFrame();
            }
            break;
        }
    }

    // A touch (or a key) whose listeners make a few edits while it is dispatched.
    void dispatchWithEdits() {
        editsInDispatch_ = 1 + below(3);
        if (chance(0.7)) {
            ze::RefPtr<ze::Touch> touch = ze::Touch::create(0, {1, 1}, {1, 1});
            std::vector<ze::Touch*> touches{touch.get()};
            ze::EventTouch began(ze::TouchPhase::Began, touches);
            d()->dispatchEvent(&began);
        } else {
            ze::EventKeyboard key(ze::KeyCode::Back, true);
            d()->dispatchEvent(&key);
        }
        editsInDispatch_ = 0;
    }
    void editInDispatch() {
        if (editsInDispatch_ <= 0) return;
        --editsInDispatch_;
        edit(true);
    }

    static std::string names(const std::vector<ze::EventListener*>& v) {
        std::string s;
        for (ze::EventListener* l : v) {
            ze::Node* n = l->getAssociatedNode();
            s += (n ? n->getName() : "fixed" + std::to_string(l->getFixedPriority())) + " ";
        }
        return s;
    }

    // Whether the kept order of every kind equals the fresh sort.
    bool check(int step) {
        for (Type type : {Type::TouchOneByOne, Type::TouchAllAtOnce, Type::Keyboard}) {
            std::vector<ze::EventListener*> kept = d()->orderedListeners(type);
            std::vector<ze::EventListener*> fresh = d()->sortedListenersFromScene(type);
            if (kept != fresh) {
                ADD_FAILURE() << "seed " << row_.seed << ", after edit " << step << ", kind " << static_cast<int>(type)
                              << "\n kept:  " << names(kept) << "\n fresh: " << names(fresh);
                return false;
            }
        }
        return true;
    }

    void run() {
        for (int i = 0; i < row_.nodes;) {
            ze::Node* tree = newTree();
            attach(tree, last_ && chance(row_.chainBias) ? last_.get() : parentCandidate());
            last_ = tree;
            i += 3;
        }
        for (int i = 0; i < 6; ++i) listenFixed();
        ASSERT_TRUE(check(0));
        int nextCheck = 1 + below(4);
        for (int step = 1; step <= row_.edits; ++step) {
            edit(false);
            if (last_ && !last_.get()->getParentOrOwner() && chance(0.5)) last_ = nullptr;
            if (step == nextCheck) {
                if (!check(step)) return;
                nextCheck = step + 1 + below(4);
            }
        }
        check(row_.edits);
    }

private:
    Row row_;
    std::mt19937 random_;
    ze::RefPtr<ze::Scene> scenes_[2];
    std::vector<ze::RefPtr<ze::Node>> nodes_;
    std::vector<ze::RefPtr<ze::EventListener>> listeners_;
    ze::WeakPtr<ze::Node> last_;  // the tree added last
    int nextName_ = 0;
    int editsInDispatch_ = 0;
};

class EventOrderTest : public zt::SceneTest {};

TEST_F(EventOrderTest, KeptOrderEqualsAFreshSortAfterRandomEdits) {
    const Row rows[] = {
        {1, 20, 400, 0.0},     // small trees, many edits
        {2, 20, 400, 0.0},
        {3, 150, 300, 0.1},    // changes concern a small part of many listeners
        {4, 300, 200, 0.1},
        {5, 60, 300, 0.8},     // deep chains: long paths to the common owner
        {6, 60, 300, 0.5},
        {7, 5, 600, 0.3},      // mostly built by the edits themselves
        {8, 400, 150, 0.05},
    };
    for (const Row& row : rows) {
        ze::RefPtr<ze::Scene> second = ze::Scene::create();
        Fuzz fuzz(row, scene(), second.get());
        fuzz.run();
        if (::testing::Test::HasFailure()) break;
        // The next row starts from an empty dispatcher and a fresh scene.
        director()->replaceScene(ze::Scene::create());
        step();
        ze::EventDispatcher::getInstance()->removeAllEventListeners();
        scene_ = director()->getRunningScene();
    }
}

} // namespace
