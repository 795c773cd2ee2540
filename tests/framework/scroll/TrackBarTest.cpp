// The page indicator: dots built from two images at the selected image's
// pitch, the selected dot over the current one, and a scroll layer keeping it
// up to date.
#include "framework/QXScrollLayer.h"
#include "framework/QXTrackBar.h"
#include "tests/framework/scroll/ScrollFixture.h"

using zt::ScrollTest;

namespace {

class TrackBarTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        writePng("dot.png", 10, 10, ze::Color4B(200, 200, 200, 255));
        writePng("dot_on.png", 14, 10, ze::Color4B(255, 255, 0, 255));
    }
    // Which normal dots are hidden, and where the selected dot is.
    static std::string look(QXTrackBar* bar) {
        std::string out;
        for (int i = 0; i < bar->getCount(); ++i) {
            ze::Node* dot = bar->getChildByTag(i);
            out += dot ? (dot->isVisible() ? "o" : "_") : "?";
        }
        ze::Node* selected = bar->getChildByTag(-1);
        if (selected && selected->isVisible()) out += " @" + std::to_string(int(selected->getPosition().x));
        return out;
    }
};

} // namespace

TEST_F(TrackBarTest, DotsAndSelection) {
    QXTrackBar* bar = QXTrackBar::create();
    bar->setCount(3);  // no images yet: no dots, nothing selected
    EXPECT_EQ(bar->getChildrenCount(), 0u);
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    bar->setSpriteFile("dot.png", "dot_on.png", 1.0f, 2.0f);
    EXPECT_EQ(look(bar), "ooo");
    // Laid out at the wider selected image's pitch.
    EXPECT_EQ(bar->getChildByTag(2)->getPosition().x, 32);
    EXPECT_EQ(bar->getContentSize(), ze::Size(14 * 3 + 2 * 2, 10));
    EXPECT_EQ(bar->getAnchorPoint(), ze::Vec2(0.5f, 0.5f));
    bar->setSelectIndex(2);
    EXPECT_EQ(look(bar), "oo_ @32");
    bar->setSelectIndex(2);
    EXPECT_EQ(look(bar), "oo_ @32");
    bar->setSelectIndex(0);
    EXPECT_EQ(look(bar), "_oo @0");
    bar->setSelectIndex(3);
    EXPECT_EQ(bar->getSelectedIndex(), 0);

    // A new count selects the second dot; a single dot selects none.
    bar->setCount(4);
    EXPECT_EQ(look(bar), "o_oo @16");
    bar->setCount(1);
    EXPECT_EQ(look(bar), "o");
    bar->setSelectIndex(0);
    EXPECT_EQ(look(bar), "_ @0");

    bar->setCount(3);
    auto* copy = dynamic_cast<QXTrackBar*>(bar->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(look(copy), "o_o @16");
    EXPECT_EQ(copy->getNormalFile(), "dot.png");
}

TEST_F(TrackBarTest, AScrollLayerKeepsItsIndicator) {
    QXHScrollLayer* layer = makeStrip<QXHScrollLayer>(6, 100, 100, 200, 100);
    layer->pageMode = true;
    QXTrackBar* bar = QXTrackBar::create();
    bar->setSpriteFile("dot.png", "dot_on.png");
    scene()->addChild(bar);
    layer->setPageChangedTrackbar(bar);
    EXPECT_EQ(bar->getCount(), 3);
    EXPECT_EQ(bar->getSelectedIndex(), 0);
    EXPECT_TRUE(bar->isVisible());
    layer->showNextPage();
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    layer->showPage(2, true, false);
    EXPECT_EQ(bar->getSelectedIndex(), 2);

    // One page: the indicator hides.
    QXHScrollLayer* single = makeStrip<QXHScrollLayer>(2, 100, 100, 200, 100);
    QXTrackBar* hidden = QXTrackBar::create();
    hidden->setSpriteFile("dot.png", "dot_on.png");
    single->setPageChangedTrackbar(hidden);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(single->getPageChangedTrackbar(), hidden);
}
