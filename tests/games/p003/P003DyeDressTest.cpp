// The hair salon's last two steps on injected touches. The dye: a pen dragged
// out of its list dyes the permed style's pieces where its mask has been
// painted, as read back from the pieces' render textures (the colour image
// blended by the mask's alpha over the piece as it was; untouched elsewhere);
// the same pen again keeps its mask, another clears it, pen 7 paints the
// undyed picture back; drags that are not to the left scroll the list; Next is
// refused while a pen is out and otherwise leads through "aniFinish" and
// "aniOut" to the dress-up. The dress-up: closed boards refuse their items,
// a tap flies an item onto the lion, a drop on the lion dresses it at once, a
// drop beside it dresses nothing; the slots show the item's parts, the stars
// light once each, Next comes with both; the photo, and Next to the plain win.
#include <map>
#include <string>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonData.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureCache.h"
#include "framework/QXButton.h"
#include "framework/QXCanvas.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "games/p003/P003Steps007.h"
#include "tests/games/p003/P003Fixture.h"
#include "ui-kit/KVSnapshotLayer.h"

namespace {

using zt::P003Test;

// The pixels of a piece's render texture in its own row order (row 0 is the
// piece's top as the lion shows it).
std::vector<uint8_t> piecePixels(const P003HairTexture& piece) {
    ze::Image* image = piece.renderTexture->newImage(false);
    return image ? std::vector<uint8_t>(image->getData(), image->getData() + image->getDataLen()) : std::vector<uint8_t>();
}

std::map<std::string, std::vector<uint8_t>> allPieces(P003* salon) {
    std::map<std::string, std::vector<uint8_t>> pixels;
    for (const P003HairTexture& piece : salon->hairTextures) pixels[piece.name] = piecePixels(piece);
    return pixels;
}

P003_6HairLayer* layerOf(P003Steps006* dye, const std::string& name) {
    for (P003_6HairLayer& layer : dye->hairLayers)
        if (layer.hairPiece.name == name) return &layer;
    return nullptr;
}

struct DyeCount {
    int dyed = 0;   // mask above half: the colour picture blended by the mask over the base
    int kept = 0;   // mask empty: the base unchanged
    int wrong = 0;  // neither
};

// The picture a pen paints with (the piece's image size, top row first).
ze::RefPtr<ze::Image> colourPicture(const std::string& file) {
    auto image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    EXPECT_TRUE(image->initWithImageFile(file)) << file;
    return image;
}

// Every piece pixel in an even stretch of mask, colour picture and base (the
// canvas and the picture are half the piece's size) must be the picture
// blended by the mask's alpha over the base.
DyeCount compareDye(const std::vector<uint8_t>& piece, const std::vector<uint8_t>& base, QXCanvas* canvas,
                    const ze::Image& picture) {
    DyeCount count;
    ze::RefPtr<ze::Image> mask = canvas->getCanvasImageNew();
    const int w = mask->getWidth(), h = mask->getHeight();
    EXPECT_EQ(picture.getWidth(), w);
    EXPECT_EQ(picture.getHeight(), h);
    const uint8_t* m = mask->getData();
    const uint8_t* c = picture.getData();
    const int pw = w * 2;
    auto alpha = [&](int x, int y) { return static_cast<int>(m[(y * w + x) * 4 + 3]); };
    auto near = [](const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) <= 6 && std::abs(a[1] - b[1]) <= 6 && std::abs(a[2] - b[2]) <= 6;
    };
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int a = alpha(x, y);
            const size_t at = static_cast<size_t>(((2 * y) * pw + 2 * x) * 4);
            bool even = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    even = even && std::abs(alpha(x + dx, y + dy) - a) <= 4;
                    even = even && near(c + ((y + dy) * w + x + dx) * 4, c + (y * w + x) * 4);
                    even = even && near(&base[static_cast<size_t>(((2 * y + 2 * dy) * pw + 2 * x + 2 * dx) * 4)], &base[at]);
                }
            }
            if (!even || (a > 0 && a < 128)) continue;
            for (int k = 0; k < 2; ++k) {
                const size_t i = static_cast<size_t>(((2 * y + k) * pw + 2 * x + k) * 4);
                const uint8_t* colour = c + (y * w + x) * 4;
                bool ok = true;
                for (int ch = 0; ch < 3; ++ch) {
                    const float expected = base[i + ch] + (colour[ch] - base[i + ch]) * (a / 255.0f);
                    ok = ok && std::abs(piece[i + ch] - expected) <= 10;
                }
                if (!ok)
                    ++count.wrong;
                else if (a == 0)
                    ++count.kept;
                else
                    ++count.dyed;
            }
        }
    }
    return count;
}

int maskAlpha(QXCanvas* canvas, int x, int y) {
    ze::RefPtr<ze::Image> mask = canvas->getCanvasImageNew();
    return mask->getData()[(y * mask->getWidth() + x) * 4 + 3];
}

class P003DyeTest : public P003Test {
protected:
    // The pen taken out with a drag to the left from its place, the finger
    // then through the points, held.
    void takeOut(P003_6ColorItem& item, const std::vector<ze::Vec2>& points) {
        std::vector<ze::Vec2> path = {centreOf(item.pen)};
        path.insert(path.end(), points.begin(), points.end());
        stroke(path, true);
    }
    void release(ze::Vec2 at) {
        zt::injectTouch(ze::TouchPhase::Ended, 0, at.x, at.y);
        step();
    }
    // Rubs the held finger back and forth along y between the two x.
    void rub(float x1, float x2, float y, int times) {
        for (int i = 0; i < times; ++i) moves({x1, y}, {{x2, y}, {x1, y}});
    }
};

// The pen's tip lies 110 above its grip, its paint point 100 above, both
// turned by the pen's 15 degrees: with the finger at y 490 and x 420 to 470
// the tip runs over piece "2" (its canvas spans 435..495 x 570..610, centred
// at (465, 590) where the lion stands unmoved; the test shifts the finger by
// wherever the piece stands) and the strokes make a band across its lower half.
constexpr float kRubY = 490, kRubLeft = 420, kRubRight = 470;
const ze::Vec2 kPieceTwoCentre(465, 590);

TEST_F(P003DyeTest, APenDyesThePermedPiecesInsideItsMaskAndPenSevenPaintsTheUndyedPictureBack) {
    P003* salon = salonAtDye(2);
    ASSERT_NE(salon, nullptr);
    auto* dye = stepOf<P003Steps006>(salon, 6);
    ASSERT_NE(dye, nullptr);
    ASSERT_EQ(dye->hairLayers.size(), 3u);  // the pieces of style 2
    EXPECT_EQ(dye->hairLayers[0].hairPiece.name, "boz");
    EXPECT_EQ(dye->hairLayers[1].hairPiece.name, "2");
    EXPECT_EQ(dye->hairLayers[2].hairPiece.name, "2-1");
    ASSERT_EQ(dye->colorItems.size(), 7u);
    ASSERT_NE(salon->nextButton, nullptr);
    EXPECT_TRUE(salon->nextButton->isEnabled());
    P003_6HairLayer* two = layerOf(dye, "2");
    ASSERT_NE(two, nullptr);
    const auto before = allPieces(salon);
    const ze::Vec2 shift = centreOf(two->canvas) - kPieceTwoCentre;
    const float rubY = kRubY + shift.y, rubLeft = kRubLeft + shift.x, rubRight = kRubRight + shift.x;

    // Pen 1 out and rubbed over piece "2".
    P003_6ColorItem& pen1 = dye->colorItems[0];
    takeOut(pen1, {{rubLeft, rubY}});
    ASSERT_TRUE(dye->colorList->isScrollPaused());
    EXPECT_FALSE(pen1.pen->isVisible());
    EXPECT_NE(pen1.pen->getUserRef(), nullptr);  // the copy above the scene
    rub(rubLeft, rubRight, rubY, 10);
    EXPECT_TRUE(hasActivity("sound", P003Steps006::kDyeSound));
    // Next is refused while the pen is out.
    salon->nextCallback();
    EXPECT_FALSE(dye->leaving);
    release({rubLeft, rubY});

    ze::RefPtr<ze::Image> dyed = colourPicture("game/p003_hairCut/hairRender/2_001.png");
    const DyeCount first = compareDye(piecePixels(two->hairPiece), before.at("2"), two->canvas, *dyed);
    EXPECT_EQ(first.wrong, 0);
    EXPECT_GT(first.dyed, 40);
    EXPECT_GT(first.kept, 400);
    // The tip never lay on the other pieces: unchanged, like every piece of the other styles.
    const auto afterFirst = allPieces(salon);
    for (const auto& [name, pixels] : before)
        if (name != "2") {
            EXPECT_EQ(afterFirst.at(name), pixels) << name;
        }

    // The pen goes back into the list, which scrolls again.
    runFor(0.5);
    EXPECT_TRUE(pen1.pen->isVisible());
    EXPECT_EQ(pen1.pen->getPosition(), pen1.pen->getSavedPosition());
    EXPECT_EQ(pen1.pen->getUserRef(), nullptr);
    EXPECT_FALSE(dye->colorList->isScrollPaused());

    // The same pen again keeps its mask.
    ze::RefPtr<ze::Image> mask = two->canvas->getCanvasImageNew();
    takeOut(pen1, {{rubLeft - 30, rubY - 100}});
    release({rubLeft - 30, rubY - 100});
    runFor(0.5);
    ze::RefPtr<ze::Image> kept = two->canvas->getCanvasImageNew();
    EXPECT_EQ(std::vector<uint8_t>(kept->getData(), kept->getData() + kept->getDataLen()),
              std::vector<uint8_t>(mask->getData(), mask->getData() + mask->getDataLen()));

    // Pen 7, brought into view by a drag up (which scrolls the list), clears
    // the masks and paints the undyed picture back over the left part of the band.
    const float listY = dye->colorList->getPositionY();
    const ze::Vec2 grab = centreOf(dye->colorItems[2].pen);
    stroke({grab, {grab.x, grab.y + 250}, {grab.x, grab.y + 500}});
    runFor(1.0);
    EXPECT_GT(dye->colorList->getPositionY(), listY);
    EXPECT_TRUE(dye->colorItems[2].pen->isVisible());  // not taken out
    P003_6ColorItem& pen7 = dye->colorItems[6];
    ASSERT_TRUE(dye->colorList->getTouchRect().containsPoint(
        dye->colorList->getParent()->convertToNodeSpace(centreOf(pen7.pen))));
    // The band's right end, painted by pen 1 and never by pen 7.
    EXPECT_GT(maskAlpha(two->canvas, 50, 22), 200);
    const std::vector<uint8_t> dyedPiece = piecePixels(two->hairPiece);
    takeOut(pen7, {{rubLeft, rubY}});
    EXPECT_EQ(maskAlpha(two->canvas, 50, 22), 0);  // another pen: the masks cleared first
    rub(rubLeft, rubLeft + 15, rubY, 12);
    release({rubLeft, rubY});
    ze::RefPtr<ze::Image> undyed = colourPicture("game/skeleton/lion/2.png");
    const DyeCount back = compareDye(piecePixels(two->hairPiece), dyedPiece, two->canvas, *undyed);
    EXPECT_EQ(back.wrong, 0);
    EXPECT_GT(back.dyed, 10);
    EXPECT_GT(back.kept, 400);  // the rest of pen 1's band among them: earlier colours stay as written
}

TEST_F(P003DyeTest, WithStyleFiveItsPiecesAreDyedAndNextLeadsThroughTheLionsFinishToTheDressUp) {
    P003* salon = salonAtDye(5);
    ASSERT_NE(salon, nullptr);
    auto* dye = stepOf<P003Steps006>(salon, 6);
    ASSERT_NE(dye, nullptr);
    std::vector<std::string> names;
    for (const P003_6HairLayer& layer : dye->hairLayers) names.push_back(layer.hairPiece.name);
    EXPECT_EQ(names, (std::vector<std::string>{"5-1", "5-2", "5-3", "5-4", "5-5", "5-6", "5-8", "5-9", "5-10"}));
    // A drag to the right or down scrolls the list; the pen stays in it.
    const ze::Vec2 grab = centreOf(dye->colorItems[0].pen);
    stroke({grab, {grab.x + 40, grab.y}});
    EXPECT_FALSE(dye->colorList->isScrollPaused());
    EXPECT_TRUE(dye->colorItems[0].pen->isVisible());
    runFor(0.5);

    // Next without dyeing: the pieces keep their pictures.
    const auto before = allPieces(salon);
    ze::WeakPtr<ze::Node> panel(dye->colorPanel);
    ze::WeakPtr<ze::Node> canvas(dye->hairLayers[0].canvas);
    tapNode(salon->nextButton);
    EXPECT_TRUE(dye->leaving);
    EXPECT_FALSE(salon->nextButton->isVisible());
    EXPECT_EQ(salon->lion->getAnimationName(0), "aniFinish");
    ASSERT_GE(stepUntil([&] { return salon->lion->getAnimationName(0) == "aniOut"; }, 3), 0);
    ASSERT_GE(stepUntil([&] { return salon->currentStep == 7; }, 3), 0);
    EXPECT_EQ(salon->lion->getSlotOpacity("bu"), 0);
    EXPECT_EQ(panel.get(), nullptr);
    EXPECT_EQ(canvas.get(), nullptr);
    EXPECT_TRUE(dye->hairLayers.empty());
    EXPECT_EQ(allPieces(salon), before);
}

// --- The dress-up -----------------------------------------------------------------------------------------

ze::Texture2D* slotTexture(QXSkeletonAnimation* lion, const std::string& slot) {
    ze::Slot* s = lion->getSkeleton()->findSlot(slot);
    auto* region = s ? dynamic_cast<ze::RegionAttachment*>(s->getAttachment()) : nullptr;
    return region ? region->getTexture() : nullptr;
}

ze::Texture2D* fileTexture(const std::string& file) { return ze::TextureCache::getInstance()->getTextureForKey(file); }

class P003DressTest : public P003Test {
protected:
    P003Steps007* dress = nullptr;

    QXSprite* item(int board, int number) {
        for (P003_7ScrollItem& entry : dress->items)
            if (entry.kind == board && entry.number == number) return entry.itemSprite;
        return nullptr;
    }
    // Taps a button and lets its board animation end.
    void openBoard(int board) {
        tapNode(dress->boards[board].button);
        ASSERT_GE(stepUntil([&] { return !dress->busy; }, 3), 0);
    }
    // Drags the item out of its list to the left and drops it at the point.
    void dragTo(QXSprite* sprite, ze::Vec2 to) {
        const ze::Vec2 from = centreOf(sprite);
        stroke({from, {from.x - 30, from.y}, to});
        runFor(1.5);
    }
};

TEST_F(P003DressTest, ItemsTappedOrDroppedOnTheLionDressItsSlotsAndLightEachStarOnce) {
    P003* salon = salonAtDress();
    ASSERT_NE(salon, nullptr);
    dress = stepOf<P003Steps007>(salon, 7);
    ASSERT_NE(dress, nullptr);
    ASSERT_EQ(dress->items.size(), 12u);
    EXPECT_FLOAT_EQ(salon->sceneJson->getSubLayer("scaleLayer")->getScale(), 0.75f);
    QXSkeletonAnimation* lion = salon->lion;
    ze::Texture2D* glassesBefore = slotTexture(lion, "clothes05");

    // A closed board's items take no touch.
    tapNode(item(0, 1));
    runFor(1.0);
    EXPECT_EQ(slotTexture(lion, "clothes05"), glassesBefore);

    // The glasses board opens; a button touched meanwhile does nothing.
    tapNode(dress->boards[0].button);
    EXPECT_TRUE(dress->busy);
    tapNode(dress->boards[1].button);
    ASSERT_GE(stepUntil([&] { return !dress->busy; }, 3), 0);
    EXPECT_TRUE(dress->boards[0].open);
    EXPECT_FALSE(dress->boards[1].open);
    EXPECT_TRUE(dress->boards[0].highlight->isVisible());

    // A tap: the copy flies for 0.5 s, then the glasses are on, without the drop sound.
    tapNode(item(0, 1));
    runFor(0.3);
    EXPECT_EQ(slotTexture(lion, "clothes05"), glassesBefore);
    runFor(0.4);
    EXPECT_EQ(slotTexture(lion, "clothes05"), fileTexture(P003Steps007::partFile(5, 1)));
    EXPECT_FALSE(hasActivity("sound", "P003:sfx_11"));
    EXPECT_TRUE(dress->boards[0].star->isVisible());
    EXPECT_EQ(countActivity("sound", "Effect:star"), 2);  // the particles' and the star's own
    EXPECT_FALSE(salon->nextButton && salon->nextButton->isVisible());
    // A second pair: the star stays lit without a second burst.
    runFor(0.5);
    tapNode(item(0, 2));
    runFor(1.0);
    EXPECT_EQ(slotTexture(lion, "clothes05"), fileTexture(P003Steps007::partFile(5, 2)));
    EXPECT_EQ(countActivity("sound", "Effect:star"), 2);

    // The other button: the glasses board closes, the clothes board opens.
    openBoard(1);
    EXPECT_FALSE(dress->boards[0].open);
    EXPECT_TRUE(dress->boards[1].open);
    EXPECT_FALSE(dress->boards[0].highlight->isVisible());
    EXPECT_TRUE(dress->boards[1].highlight->isVisible());

    // Dropped beside the lion: back into its list, nothing dressed.
    ze::Texture2D* shirtBefore = slotTexture(lion, "clothes01");
    dragTo(item(1, 3), {900, 650});
    EXPECT_EQ(slotTexture(lion, "clothes01"), shirtBefore);
    EXPECT_TRUE(item(1, 3)->isVisible());
    EXPECT_EQ(item(1, 3)->getPosition(), item(1, 3)->getSavedPosition());
    EXPECT_FALSE(dress->boards[1].star->isVisible());

    // Dropped on the lion: dressed at once, with the drop sound; part 4 takes the empty picture.
    const ze::Vec2 from = centreOf(item(1, 3));
    stroke({from, {from.x - 30, from.y}, {420, 420}});
    EXPECT_TRUE(hasActivity("sound", "P003:sfx_11"));
    for (int part = 1; part <= 3; ++part)
        EXPECT_EQ(slotTexture(lion, "clothes0" + std::to_string(part)), fileTexture(P003Steps007::partFile(part, 3)));
    EXPECT_EQ(slotTexture(lion, "clothes04"), fileTexture(P003Steps007::kEmptyPart4));
    EXPECT_TRUE(dress->boards[1].star->isVisible());
    EXPECT_EQ(countActivity("sound", "Effect:star"), 4);
    ASSERT_NE(salon->nextButton, nullptr);
    EXPECT_TRUE(salon->nextButton->isVisible());
    runFor(1.5);
    EXPECT_TRUE(item(1, 3)->isVisible());
    EXPECT_FALSE(dress->boards[1].list->isScrollPaused());
    // Clothes 6 fill part 4.
    dragTo(item(1, 6), {420, 420});
    EXPECT_EQ(slotTexture(lion, "clothes04"), fileTexture(P003Steps007::partFile(4, 6)));
}

TEST_F(P003DressTest, ThePhotoWaitsForItsDialogAndNextEndsTheGameWithThePlainWin) {
    P003* salon = salonAtDress();
    ASSERT_NE(salon, nullptr);
    dress = stepOf<P003Steps007>(salon, 7);
    ASSERT_NE(dress, nullptr);
    ASSERT_NE(dress->photoButton, nullptr);
    EXPECT_TRUE(dress->photoArmed);
    openBoard(0);
    tapNode(item(0, 4));
    runFor(1.0);
    openBoard(1);
    tapNode(item(1, 1));
    runFor(1.0);
    ASSERT_TRUE(salon->nextButton && salon->nextButton->isVisible());

    // A lion busy with one of its reactions keeps it when dressed; only its voice sounds.
    salon->lion->playAnimation("aniCool", true, 0);
    const int voices = countActivity("sound", "Lion:cool");
    dress->modelPlayDressAnimation();
    EXPECT_EQ(salon->lion->getPlayingAnimationName(0), "aniCool");
    EXPECT_EQ(countActivity("sound", "Lion:cool"), voices + 1);
    salon->lion->playAnimation("aniIdle", true, 0);

    // While an item is out neither the photo nor Next is taken.
    const ze::Vec2 from = centreOf(item(1, 2));
    stroke({from, {from.x - 30, from.y}}, true);
    ASSERT_TRUE(dress->boards[1].list->isScrollPaused());
    dress->onPhotoClicked(dress->photoButton, nullptr);
    EXPECT_TRUE(dress->photoButton->isEnabled());
    EXPECT_FALSE(dress->nextCallBack(7));
    zt::injectTouch(ze::TouchPhase::Ended, 0, from.x - 30, from.y);
    runFor(1.0);

    // The photo: the dialog with the buttons hidden meanwhile, the button off until it closes.
    tapNode(dress->photoButton);
    EXPECT_FALSE(dress->photoButton->isEnabled());
    EXPECT_TRUE(salon->nextButton->isVisible());
    EXPECT_TRUE(dress->decoLayer->isVisible());
    runFor(1.0);
    ASSERT_TRUE(salon->snapshotLayer->isVisible());
    EXPECT_FALSE(dress->photoButton->isEnabled());
    salon->snapshotLayer->hide(true);
    EXPECT_TRUE(dress->photoButton->isEnabled());

    // Next: the open board closes, the panel leaves, 2 s later "aniEnd" and the plain win.
    tapNode(salon->nextButton);
    EXPECT_FALSE(dress->photoButton->isEnabled());
    ASSERT_GE(stepUntil([&] { return !dress->boards[1].open; }, 3), 0);
    EXPECT_FALSE(salon->gameCompleted);
    ASSERT_GE(stepUntil([&] { return salon->gameCompleted; }, 4), 0);
    EXPECT_EQ(salon->lion->getAnimationName(0), "aniEnd");
    EXPECT_TRUE(hasActivity("complete", "3 won 3"));
    EXPECT_EQ(countActivity("complete", "3 won 3"), 1);
}

// --- Missing nodes ---------------------------------------------------------------------------------------

TEST_F(P003Test, TheDyeAndTheDressUpGoOnWithoutTheNodesTheirDocumentLacks) {
    P003* salon = openSalon();
    ASSERT_NE(salon, nullptr);
    ze::LogCapture log;
    for (const char* name : {"colorScroll", "1stLayer", "photoSprite"}) salon->sceneJson->removeSubNode(name);
    // Both steps made again on the lacking document, in their places in the machine.
    for (int number : {6, 7}) {
        P003StepsBase* made = salon->createStepsNode(number);
        ASSERT_NE(made, nullptr) << number;
        salon->sceneJson->addChild(made);
        made->setSteps(number);
        made->setStepsOutCallBack([salon](stepsBase* s, bool finished) { salon->stepsOutCallBack(s, finished); });
        salon->steps[static_cast<size_t>(number - 1)].first = made;
    }
    EXPECT_TRUE(log.contains("the colour panel goes on without its list colorScroll"));
    EXPECT_TRUE(log.contains("the dressing panel goes on without its 1stLayer"));
    EXPECT_TRUE(log.contains("the dress-up goes on without its photo button photoSprite"));

    // The dye without pens: Next still ends it.
    salon->currentStep = 5;
    salon->stepsOutCallBack(nullptr, true);
    runFor(1.0);
    auto* dye = stepOf<P003Steps006>(salon, 6);
    ASSERT_NE(dye, nullptr);
    EXPECT_TRUE(dye->colorItems.empty());
    ASSERT_NE(salon->nextButton, nullptr);
    salon->nextCallback();
    EXPECT_TRUE(dye->leaving);
    ASSERT_GE(stepUntil([&] { return salon->currentStep == 7; }, 4), 0);

    // The dress-up without buttons, stars or photo comes in; its Next ends the game.
    runFor(3.0);
    auto* dress = stepOf<P003Steps007>(salon, 7);
    ASSERT_NE(dress, nullptr);
    EXPECT_EQ(dress->items.size(), 12u);
    EXPECT_FALSE(dress->photoArmed);
    EXPECT_TRUE(dress->nextCallBack(7));
    EXPECT_GE(stepUntil([&] { return salon->gameCompleted; }, 4), 0);
}

} // namespace
