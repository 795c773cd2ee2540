/*
 * Lets a script address nodes by name and check the activity log. tapnode and dragnode find the
 * node when the event is applied, turn its centre into an ordinary tap or drag, and hand the
 * resulting touches to play(), so they run through the session like scripted ones. A node that
 * cannot be found or touched, or a log line that is missing, ends the run through failCheck().
 */
#include "app/host/NodeVerbs.h"

#include <vector>

#include "app/host/Script.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "framework/QXBase.h"
#include "framework/QXUtils.h"

namespace zoo::host {
namespace {

// Searches depth first, a node before its descendants and the protected node before the children.
// A hidden match is counted and its subtree still searched. With a hidden "ok" ahead of a visible
// one, the second is returned and `hidden` is 1; matches after the one found are not counted.
ze::Node* firstVisible(ze::Node* node, const std::string& name, int& hidden) {
    if (node->getName() == name) {
        if (QXUtils::isVisibleInParent(node)) return node;
        ++hidden;
    }
    if (ze::Node* owned = node->getProtectedNode())
        if (ze::Node* found = firstVisible(owned, name, hidden)) return found;
    for (ze::Node* child : node->getChildren())
        if (ze::Node* found = firstVisible(child, name, hidden)) return found;
    return nullptr;
}

std::string rectText(const ze::Rect& r) {
    return ze::pointToString(r.origin) + " to " + ze::pointToString(ze::Vec2(r.getMaxX(), r.getMaxY()));
}

// The touches an addressed verb became: the tap or drag verb's own expansion
// of the same event with the node's centre in front.
void playAt(const ScriptEvent& e, const char* verb, const ze::Vec2& centre, ScriptContext& c) {
    // The time is kept, so the touches start at the moment of the addressed event, and the line is
    // kept for messages. Argument 0, the name, gives way to the centre: dragnode ok 300 200 0.5
    // with the centre at (120, 80) becomes drag 120 80 300 200 0.5.
    ScriptEvent touch;
    touch.micros = e.micros;
    touch.line = e.line;
    touch.verb = verb;
    touch.args = {numberArg(centre.x), numberArg(centre.y)};
    for (size_t i = 1; i < e.args.size(); ++i) touch.args.push_back(e.args[i]);
    std::vector<ScriptEvent> events;
    if (touch.verb == "tap") expandTap(touch, events);
    else expandDrag(touch, events);
    c.play(std::move(events));
}

// The lookup happens now and not when the script is parsed, so the node may have been created or
// moved by earlier events.
void applyAddressed(const ScriptEvent& e, const char* verb, ScriptContext& c) {
    ze::Vec2 centre;
    std::string why;
    if (!locateNode(e.text(0), centre, why)) {
        c.failCheck(e.line, e.verb + ": " + why);
        return;
    }
    playAt(e, verb, centre, c);
}

} // namespace

ze::Node* findVisibleNode(ze::Node* root, const std::string& name, int* hidden) {
    int passed = 0;
    ze::Node* found = root ? firstVisible(root, name, passed) : nullptr;
    if (hidden) *hidden = passed;
    return found;
}

ze::Vec2 worldCentre(ze::Node* node) {
    if (QXBase* base = QXBase::convertToQXBase(node)) {
        const ze::Rect r = base->getContentRectInWorld();
        return ze::Vec2(r.getMidX(), r.getMidY());
    }
    const ze::Size& size = node->getContentSize();
    // Half the content size is a point in the node's own space, (50, 20) for a 100 by 40 node; the
    // conversion then applies the position, scale and rotation of the node and its parents.
    return node->convertToWorldSpace(ze::Vec2(size.width * 0.5f, size.height * 0.5f));
}

// `why` is filled in only on a false answer. `centre` is set even when the point turns out to lie
// outside the visible area, so use it only after true.
bool locateNode(const std::string& name, ze::Vec2& centre, std::string& why) {
    ze::Director* director = ze::Director::getInstance();
    ze::Scene* scene = director->getRunningScene();
    if (!scene) {
        why = "no running scene to find '" + name + "' in";
        return false;
    }
    int hidden = 0;
    ze::Node* node = findVisibleNode(scene, name, &hidden);
    if (!node) {
        why = "no visible node named '" + name + "' in the running scene";
        if (hidden > 0) why += " (" + std::to_string(hidden) + " hidden)";
        return false;
    }
    centre = worldCentre(node);
    const ze::Rect visible(director->getVisibleOrigin(), director->getVisibleSize());
    // A touch out there could not come from a real finger, so the script fails instead of tapping
    // at nothing visible.
    if (!visible.containsPoint(centre)) {
        why = "the centre " + ze::pointToString(centre) + " of '" + name + "' lies outside the visible area " +
              rectText(visible);
        return false;
    }
    return true;
}

void addNodeVerbs(ScriptVerbs& verbs) {
    VerbSpec tapnode;
    tapnode.name = "tapnode";
    tapnode.args = {{ArgKind::Word, "NAME"}};
    // The touches pass through apply() as events of their own, so a recording does not depend on
    // finding the node by name again.
    tapnode.recorded = false;
    tapnode.apply = [](const ScriptEvent& e, ScriptContext& c) { applyAddressed(e, "tap", c); };
    verbs.add(tapnode);

    VerbSpec dragnode;
    dragnode.name = "dragnode";
    dragnode.args = {{ArgKind::Word, "NAME"}, {ArgKind::Number, "X"}, {ArgKind::Number, "Y"},
                     {ArgKind::Number, "SECONDS", {}, true}};
    dragnode.check = [](const ScriptEvent& e, std::string& error) { return checkDragSeconds(e.number(3), error); };
    dragnode.recorded = false;
    dragnode.apply = [](const ScriptEvent& e, ScriptContext& c) { applyAddressed(e, "drag", c); };
    verbs.add(dragnode);

    VerbSpec expect;
    expect.name = "expect";
    expect.args = {{ArgKind::Word, "KIND"}, {ArgKind::Text, "TEXT"}};
    expect.check = [](const ScriptEvent& e, std::string& error) {
        if (!e.text(1).empty()) return true;
        error = "missing TEXT (expected: T expect KIND TEXT)";
        return false;
    };
    // Makes loadScriptText() set keepActivity_; without it logged() would search an empty list and
    // the check would fail every time.
    expect.readsActivity = true;
    // Looks back over the lines so far and does not wait: a line that appears one frame later
    // comes too late.
    expect.apply = [](const ScriptEvent& e, ScriptContext& c) {
        if (c.logged(e.text(0), e.text(1))) return;
        c.failCheck(e.line, "expect: no '" + e.text(0) + "' line containing '" + e.text(1) + "' by " +
                                formatSeconds(e.micros) + " s");
    };
    verbs.add(expect);
}

} // namespace zoo::host
