// The back key across toolbars, popup menus and dialogs: which one takes a
// press (front-most visible first, visibility with ancestors, the shared
// 800 ms guard, the global switch), and the menu key.
#include <functional>
#include <string>
#include <vector>

#include "framework/QXButton.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "tests/ui-kit/UiKitFixture.h"
#include "ui-kit/KVModalDialog.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVTags.h"

namespace {

using Log = std::vector<std::string>;

// Checks who receives a key press by recording it: click handlers and dialog callbacks append
// lines to a shared log, and a test passes when the log holds exactly the expected lines in order.
// The first test is table-driven: a case builds its scene, sends back presses at given millisecond
// offsets and compares the whole log, so an unwanted extra receiver fails it as surely as a
// missing one. The second counts recorded platform calls for the menu key instead. The accept time
// and the back key switch live in KVToolbar beyond a single toolbar, so the table resets them
// before building a case.
class BackKeyTest : public zt::UiKitTest {};

// The handler keeps a reference to the log but its own copy of the name, so the log must outlive
// the node holding the handler. A null node is logged as -1, and a non-null event adds " touched".
// Expected lines such as "toolbar 3103" therefore also require that a key press arrives without a
// touch event.
QXTouchHandler logClicks(Log& log, const std::string& who) {
    return [&log, who](ze::Node* node, QXTouchEvent* event) {
        log.push_back(who + " " + std::to_string(node ? node->getTag() : -1) + (event ? " touched" : ""));
    };
}

// A toolbar of back-coloured buttons with the tags, at z.
KVToolbar* addToolbar(ze::Node* parent, Log& log, std::vector<int> tags, int z = 0) {
    KVToolbar* toolbar = KVToolbar::create(logClicks(log, "toolbar"));
    float x = 100;
    for (int tag : tags) {
        EXPECT_NE(toolbar->addButton("button/back.png", x, 100, tag), nullptr);
        x += 100;
    }
    parent->addChild(toolbar, z);
    return toolbar;
}

// The leave popup as a dialog in front, its "close" button tagged `closeTag`
// (0: untagged), shown at once unless told otherwise.
KVModalDialog* addDialog(ze::Node* parent, Log& log, int closeTag, bool show = true) {
    // Returns null when the document is missing, after recording a failure. Cases that use the
    // result directly rely on the document being there.
    QXLayerJson* document = QXLayerJson::create("game/json/p046_popquite.json");
    EXPECT_NE(document, nullptr);
    if (!document) return nullptr;
    // With tag 0 the button gets neither a tag nor the logging handler, which leaves closing the
    // dialog as the only response that can show up in the log.
    if (closeTag) {
        QXButton* close = document->getSubButton("close");
        close->setTag(closeTag);
        close->setOnClick(logClicks(log, "dialog"));
    }
    KVModalDialog* dialog = KVModalDialog::create(document, true);
    dialog->setOnDialogClose([&log](KVModalDialog*) { log.push_back("dialog closes"); });
    // 1000 puts the dialog in front of the toolbars, which these cases add at 0 or 10.
    parent->addChild(dialog, 1000);
    if (show) dialog->show(DIALOG_ANI_POP);
    return dialog;
}

TEST_F(BackKeyTest, FrontMostVisibleHandlerTakesEachAcceptedPress) {
    // Offsets in pressesMs count from the moment the scene is built and must ascend. An empty
    // expected log means that nobody reacted.
    struct Case {
        const char* name;
        std::function<void(ze::Scene*, Log&)> build;
        std::vector<int64_t> pressesMs;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"visible 3103", [](ze::Scene* s, Log& log) { addToolbar(s, log, {TAG_BACK}); }, {0}, {"toolbar 3103"}},
        {"home before close, both without back",
         [](ze::Scene* s, Log& log) {
             // Close is added first, yet home is expected: the choice follows the tag, not the
             // order of adding.
             addToolbar(s, log, {TAG_CLOSE, TAG_HOME});
         },
         {0},
         {"toolbar 3105"}},
        {"close alone", [](ze::Scene* s, Log& log) { addToolbar(s, log, {TAG_CLOSE}); }, {0}, {"toolbar 3104"}},
        {"hidden 3103, and the press is timed: the toolbar behind ignores it",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             // The front toolbar still owns the press although its button is hidden. If the press
             // were passed on, the toolbar at 0 would log "toolbar 3103".
             addToolbar(s, log, {TAG_BACK}, 10)->getButtonByTag(TAG_BACK)->setVisible(false);
         },
         {0},
         {}},
        {"disabled 3103",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK})->getButtonByTag(TAG_BACK)->setEnabled(false, true);
         },
         {0},
         {}},
        {"hidden toolbar", [](ze::Scene* s, Log& log) { addToolbar(s, log, {TAG_BACK})->setVisible(false); }, {0}, {}},
        {"toolbar in a hidden parent",
         [](ze::Scene* s, Log& log) {
             QXLayer* parent = QXLayer::create();
             s->addChild(parent);
             addToolbar(parent, log, {TAG_BACK});
             parent->setVisible(false);
         },
         {0},
         {}},
        {"toolbar without buttons",
         [](ze::Scene* s, Log& log) { s->addChild(KVToolbar::createBackKey([&log] { log.push_back("back key"); })); },
         {0},
         {"back key"}},
        {"toolbar with neither button nor callback leaves the press to the one behind",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             s->addChild(KVToolbar::createBackKey(nullptr), 10);
         },
         {0},
         {"toolbar 3103"}},
        {"two presses 800 ms apart",
         [](ze::Scene* s, Log& log) { addToolbar(s, log, {TAG_BACK}); },
         {0, 800},
         {"toolbar 3103"}},
        {"two presses 801 ms apart",
         [](ze::Scene* s, Log& log) { addToolbar(s, log, {TAG_BACK}); },
         {0, 801},
         {"toolbar 3103", "toolbar 3103"}},
        {"a press refused within 800 ms does not extend the wait",
         [](ze::Scene* s, Log& log) { addToolbar(s, log, {TAG_BACK}); },
         {0, 500, 801},
         {"toolbar 3103", "toolbar 3103"}},
        {"back keys switched off",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             // An untagged dialog would log "dialog closes" if it took a press, so the empty log
             // shows that the switch covers dialogs too. The second press, at 1000 ms, is beyond
             // the guard, which rules that out as the cause.
             addDialog(s, log, 0);
             KVToolbar::setBackKeyEnabled(false);
         },
         {0, 1000},
         {}},
        {"a dialog in front of a toolbar presses its own 3103 and stays",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             // The button's logging handler does not close the dialog, so the second press finds
             // it still in front.
             addDialog(s, log, TAG_BACK);
         },
         {0, 801},
         {"dialog 3103", "dialog 3103"}},
        {"a dialog with a close button 3104",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             addDialog(s, log, TAG_CLOSE);
         },
         {0},
         {"dialog 3104"}},
        {"a dialog whose 3103 is hidden: no fallback, and the toolbar behind ignores the press",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             KVModalDialog* dialog = addDialog(s, log, TAG_BACK);
             // The hidden button blocks the fallback to closing, otherwise "dialog closes" would
             // appear.
             QXUtils::findChildByTag(dialog->getContentNode(), TAG_BACK)->setVisible(false);
         },
         {0},
         {}},
        {"a dialog without 3103 and 3104 closes, then the toolbar takes the next press",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             // The second press waits until 2000 ms because a closing dialog stays visible for
             // about 600 ms.
             addDialog(s, log, 0);
         },
         {0, 2000},
         {"dialog closes", "toolbar 3103"}},
        {"a dialog not shown",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             addDialog(s, log, TAG_BACK, false);
         },
         {0},
         {"toolbar 3103"}},
        {"a dialog with its back key switched off",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             // Unlike a hidden button, this switch takes the dialog out of the search, and the
             // press goes on to the toolbar.
             addDialog(s, log, TAG_BACK)->setKeyEscapeClose(false);
         },
         {0},
         {"toolbar 3103"}},
        {"a dialog in a hidden parent",
         [](ze::Scene* s, Log& log) {
             addToolbar(s, log, {TAG_BACK});
             QXLayer* parent = QXLayer::create();
             s->addChild(parent, 1000);
             addDialog(parent, log, TAG_BACK);
             // The dialog itself has been shown; only its ancestor is hidden, which is enough to
             // pass it over.
             parent->setVisible(false);
         },
         {0},
         {"toolbar 3103"}},
        {"the folded popup menu presses its hidden 3103",
         [](ze::Scene* s, Log& log) {
             KVPopupMenu* menu = KVPopupMenu::create(logClicks(log, "menu"));
             menu->setMainButton("button/menu.png", 60, 700, TAG_MENU_MAIN);
             menu->addHorizontalButton("button/home.png", TAG_HOME);
             // The menu is never unfolded here. Its hidden item is still pressed, in contrast to a
             // toolbar's hidden button, and back wins over home although home was added first.
             menu->addHorizontalButton("button/back.png", TAG_BACK);
             s->addChild(menu);
         },
         {0},
         {"menu 3103"}},
        {"the popup menu without a back item presses home",
         [](ze::Scene* s, Log& log) {
             KVPopupMenu* menu = KVPopupMenu::create(logClicks(log, "menu"));
             menu->setMainButton("button/menu.png", 60, 700, TAG_MENU_MAIN);
             menu->addHorizontalButton("button/home.png", TAG_HOME);
             menu->addHorizontalButton("button/back.png", TAG_BACK);
             s->addChild(menu);
             menu->removeItem(TAG_BACK);
         },
         {0},
         {"menu 3105"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        // Without this, the previous case's accepted press could swallow the first one here, and
        // the case that switches back keys off would silence those after it.
        KVToolbar::resetKeyState();
        scene()->removeAllChildren();
        c.build(scene(), log);
        step();
        // Taken after the frame above, so that frame's time does not count towards the offsets.
        originMs_ = QXUtils::millisecond();
        // Between presses, frames stop once another 17 ms would reach the next offset: with
        // presses at 0 and 800 the last frame starts before 783. After the last press about 100 ms
        // of frames still run, so a late reaction would be logged as well.
        for (size_t i = 0; i < c.pressesMs.size(); ++i) {
            at(c.pressesMs[i]);
            backKey();
            // Frames run up to the next press, which then comes at its exact time.
            const int64_t next = i + 1 < c.pressesMs.size() ? c.pressesMs[i + 1] : c.pressesMs[i] + 100;
            while (sinceOrigin() + 17 < next) step();
        }
        EXPECT_EQ(log, c.expected);
        // The nodes' handlers refer to this iteration's log, so they must go before it does.
        scene()->removeAllChildren();
        step();
    }
}

TEST_F(BackKeyTest, MenuKeyReachesThePlatformOncePer800MsWhateverTheBackKeySwitch) {
    Log log;
    KVToolbar* toolbar = addToolbar(scene(), log, {TAG_BACK});
    step();
    // A running total over the recorded calls: the expectations below read 1, 2 and again 2, not a
    // count per press.
    auto menuActions = [this] {
        int n = 0;
        for (const std::string& line : activity("platform")) n += line == "void 16 \"\"";
        return n;
    };
    KVToolbar::setBackKeyEnabled(false);
    at(0);
    release(ze::KeyCode::Menu);
    at(800);
    release(ze::KeyCode::Menu);
    // 800 ms after the accepted press is still refused; the wait must be exceeded, so 801 passes.
    EXPECT_EQ(menuActions(), 1);
    at(801);
    release(ze::KeyCode::Menu);
    EXPECT_EQ(menuActions(), 2);
    toolbar->setVisible(false);
    // 1199 ms after the press accepted at 801, the guard has run out, so only the hidden toolbar
    // can explain the unchanged count.
    at(2000);
    release(ze::KeyCode::Menu);
    EXPECT_EQ(menuActions(), 2) << "a hidden toolbar ignores the menu key";
    // The menu key must not press the toolbar's 3103 button.
    EXPECT_TRUE(log.empty());
}

} // namespace
