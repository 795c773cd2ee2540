// Screenshots and the photo album: captures compared as images, the saved
// files, and the album's names, failures and folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "tests/framework/platform/PlatformFixture.h"

namespace {

using ze::Color4B;

const Color4B kBlue(0, 0, 255, 255), kRed(255, 0, 0, 255);

// A file that cannot be opened reads as an empty string, so the tests assert each save before they
// compare bytes.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An empty or missing file counts as not a JPEG: comparing from position 0 is valid even on an
// empty string and gives a mismatch.
bool isJpeg(const std::string& path) { return readBytes(path).compare(0, 3, "\xFF\xD8\xFF") == 0; }
bool isPng(const std::string& path) { return readBytes(path).compare(0, 4, "\x89PNG") == 0; }

// Uses EXPECT and not ASSERT because a fatal assertion can only stand in a function returning
// void; a failed load still returns the image, with the path in the failure message.
ze::RefPtr<ze::Image> load(const std::string& path) {
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    EXPECT_TRUE(image->initWithImageFile(path)) << path;
    return image;
}

// Blue everywhere but a red rectangle [x0, x1) x [y0, y1), rows top first.
ze::RefPtr<ze::Image> expectedPicture(int w, int h, int x0, int y0, int x1, int y1) {
    // The bounds are half open: expectedPicture(80, 50, 5, 35, 25, 45) is red in columns 5 to 24
    // and rows 35 to 44, which is 20 x 10 pixels.
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            QXGraphics::setPointColor(image.get(), x, y, (x >= x0 && x < x1 && y >= y0 && y < y1) ? kRed : kBlue);
    return image;
}

::testing::AssertionResult sameImage(const ze::Image* actual, const ze::Image* expected, int tolerance = 2) {
    // Compares channel by channel, so that rounding while drawing does not fail a test: with the
    // default tolerance 253 passes for 255 and 252 does not.
    if (!actual) return ::testing::AssertionFailure() << "no image";
    // The sizes must match before any pixel is read, because the loops below run over the expected
    // size and would leave a smaller actual image.
    if (actual->getWidth() != expected->getWidth() || actual->getHeight() != expected->getHeight())
        return ::testing::AssertionFailure() << "size " << actual->getWidth() << " x " << actual->getHeight()
                                             << ", expected " << expected->getWidth() << " x "
                                             << expected->getHeight();
    int bad = 0;
    std::string first;
    for (int y = 0; y < expected->getHeight(); ++y)
        for (int x = 0; x < expected->getWidth(); ++x) {
            const Color4B a = QXGraphics::getImagePointColor(actual, x, y);
            const Color4B e = QXGraphics::getImagePointColor(expected, x, y);
            if (std::abs(a.r - e.r) > tolerance || std::abs(a.g - e.g) > tolerance ||
                std::abs(a.b - e.b) > tolerance || std::abs(a.a - e.a) > tolerance) {
                // Only the first differing pixel is described; the later ones just raise the
                // count, which keeps the message short when a whole picture is wrong.
                if (bad++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(a.r) +
                            "," + std::to_string(a.g) + "," + std::to_string(a.b) + "," + std::to_string(a.a);
            }
        }
    if (bad) return ::testing::AssertionFailure() << bad << " pixels differ, first " << first;
    return ::testing::AssertionSuccess();
}

// Records whether a capture was under way each time the node was drawn.
class CaptureProbe : public ze::Node {
public:
    static CaptureProbe* create() { return ze::createObject<CaptureProbe>(); }
    bool init() { return true; }
    // Adds one entry for each draw, so the length of the list tells how often the node was drawn
    // and the values tell whether a capture was doing it.
    void draw(ze::Renderer*, const ze::Mat4&, uint32_t) override { seen.push_back(QXUtils::s_isCaptureScreen); }
    std::vector<bool> seen;
};

// A 160 x 100 frame over a 100 x 50 design: scale 2, visible 80 x 50 from x 10.
class ScreensTest : public zt::PlatformFixture {
protected:
    // Drawing has to be on here, since the captures are compared pixel by pixel.
    ScreensTest() : PlatformFixture(true, 160, 100) {}

    // The base SetUp comes first: it starts the engine and creates scene_, which the rest needs.
    // The design size is set before the nodes are built and the first frame is stepped.
    void SetUp() override {
        zt::PlatformFixture::SetUp();
        ze::Director::getInstance()->setDesignResolutionSize(100, 50);
        content_ = ze::Node::create();
        content_->addChild(ze::LayerColor::create(kBlue, 100, 50));
        ze::LayerColor* box = ze::LayerColor::create(kRed, 20, 10);
        box->setPosition(15, 5);
        content_->addChild(box);
        probe_ = CaptureProbe::create();
        // The probe is a child of the captured node and not of the scene, so a capture of content_
        // draws it too.
        content_->addChild(probe_);
        scene_->addChild(content_);
        step();
    }

    // A capture of a 2 x 1 render texture: one opaque red pixel, one
    // premultiplied half-transparent pixel (102, 51, 0, 128).
    void captureTwoPixels() {
        // The clear colour is given already premultiplied: 0.4 * 255 = 102 and 0.2 * 255 = 51 at
        // alpha 128. The 1 x 1 red layer then covers only the left pixel, and the right one keeps
        // the clear colour.
        ze::RenderTexture* rt = ze::RenderTexture::create(2, 1);
        rt->beginWithClear(0.4f, 0.2f, 0.0f, 128.0f / 255.0f);
        ze::LayerColor* red = ze::LayerColor::create(kRed, 1, 1);
        rt->visitInto(red);
        rt->end();
        ASSERT_NE(QXUtils::captureScreenFromRender(rt), nullptr);
    }

    std::string album() const { return platform_.albumFolder() + "/"; }

    ze::Node* content_ = nullptr;
    CaptureProbe* probe_ = nullptr;
};

// Takes three captures of one node, by design size, by frame size and by rectangle, then checks
// that the node's pose and the capture flag are back as they were.
TEST_F(ScreensTest, ACaptureCoversTheVisibleAreaAtDesignOrFrameSizeAndRestoresThePose) {
    // An unusual position and anchor make the restore check mean something. They also show that
    // the picture does not depend on the pose: the box is expected where it lies with content_ at
    // the origin.
    content_->setPosition(7, 9);
    content_->setAnchorPoint(ze::Vec2(0.25f, 0.75f));
    // The frame stepped in SetUp may have drawn the probe outside a capture; clearing leaves only
    // the draws made by the captures below.
    probe_->seen.clear();

    ze::Texture2D* texture = QXUtils::captureScreen(content_, false);
    ASSERT_NE(texture, nullptr);
    // One texture is reached three ways: as the return value, under its cache key and as the last
    // screenshot. The release test relies on that key to see the entry go.
    EXPECT_EQ(texture, ze::TextureCache::getInstance()->findTexture("_K_QX_SC").get());
    EXPECT_EQ(texture, QXUtils::getLastScreenShotTexture());
    // The red box at world (15, 5) - (35, 15) lies 5 points into the visible area.
    EXPECT_TRUE(sameImage(QXUtils::getLastScreenShotImage(), expectedPicture(80, 50, 5, 35, 25, 45).get()));
    EXPECT_FALSE(QXUtils::s_isCaptureScreenFrameSize);

    // At frame size each design unit is two pixels, so the rectangle of the first capture doubles:
    // 5, 35, 25, 45 becomes 10, 70, 50, 90 in a 160 x 100 picture.
    QXUtils::captureScreen(content_, true);
    EXPECT_TRUE(sameImage(QXUtils::getLastScreenShotImage(), expectedPicture(160, 100, 10, 70, 50, 90).get()));
    EXPECT_TRUE(QXUtils::s_isCaptureScreenFrameSize) << "the last capture's choice stays";

    // A rectangle of design space of its own.
    QXUtils::captureScreen(content_, ze::Rect(15, 5, 10, 5), false);
    // The rectangle from (15, 5) to (25, 10) lies wholly inside the red box, so all 10 x 5 pixels
    // are red.
    EXPECT_TRUE(sameImage(QXUtils::getLastScreenShotImage(), expectedPicture(10, 5, 0, 0, 10, 5).get()));

    EXPECT_EQ(content_->getPosition(), ze::Vec2(7, 9));
    EXPECT_EQ(content_->getAnchorPoint(), ze::Vec2(0.25f, 0.75f));
    EXPECT_EQ(content_->getScaleX(), 1.0f);
    EXPECT_EQ(content_->getScaleY(), 1.0f);
    // Three captures give exactly three draws, each with the flag set; the flag is off again once
    // the last one returns.
    EXPECT_EQ(probe_->seen, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(QXUtils::s_isCaptureScreen);
}

TEST_F(ScreensTest, LastScreenshotFromARenderTextureOrAFileAndItsRelease) {
    captureTwoPixels();
    const ze::Image* image = QXUtils::getLastScreenShotImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QXGraphics::getImagePointColor(image, 0, 0), kRed);

    // The data folder is the engine's search path, so the picture is saved by its full path and
    // then found by its bare name.
    ASSERT_TRUE(expectedPicture(4, 4, 0, 0, 2, 2)->saveToFile(dir_.file("pic.png")));
    ze::Texture2D* fromFile = QXUtils::captureScreenFromFile("pic.png");
    ASSERT_NE(fromFile, nullptr);
    // Remembering a file replaces the earlier capture altogether: there is no image in memory any
    // more, the capture's cache entry is gone, and the last texture is the file's own.
    EXPECT_EQ(QXUtils::getLastScreenShotImage(), nullptr);
    EXPECT_EQ(ze::TextureCache::getInstance()->findTexture("_K_QX_SC").get(), nullptr);
    EXPECT_EQ(QXUtils::getLastScreenShotTexture(), fromFile);

    QXUtils::releaseLastScreenShot();
    // The release also takes the file's texture out of the cache. With nothing remembered, the
    // save to a path returns false and the save to the temporary folder returns an empty path.
    EXPECT_EQ(ze::TextureCache::getInstance()->getTextureForKey("pic.png"), nullptr);
    EXPECT_EQ(QXUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_FALSE(QXUtils::saveLastScreenShot(dir_.file("none.png"), false, false));
    EXPECT_EQ(QXUtils::saveLastScreenShot(true, false), "");
}

TEST_F(ScreensTest, SavingWritesThePictureAndUnblendsOnlyACopy) {
    captureTwoPixels();
    ASSERT_TRUE(QXUtils::saveLastScreenShot(dir_.file("kept.png"), false, false));
    // Without unblending the premultiplied values are written as they are. The loaded image is a
    // temporary that lives until the end of the statement, long enough for the pixel to be read.
    EXPECT_EQ(QXGraphics::getImagePointColor(load(dir_.file("kept.png")).get(), 1, 0), Color4B(102, 51, 0, 128));

    // Dividing by alpha gives 102 * 255 / 128 = 203.2 and 51 * 255 / 128 = 101.6, both cut to
    // whole numbers. The second round would differ if the first had changed the image in memory
    // instead of a copy.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(QXUtils::saveLastScreenShot(dir_.file("straight.png"), false, true));
        EXPECT_EQ(QXGraphics::getImagePointColor(load(dir_.file("straight.png")).get(), 1, 0),
                  Color4B(203, 101, 0, 128))
            << "round " << round;
    }
    EXPECT_EQ(QXGraphics::getImagePointColor(QXUtils::getLastScreenShotImage(), 1, 0), Color4B(102, 51, 0, 128));

    const std::string shared = QXUtils::saveLastScreenShot(true, false);
    EXPECT_EQ(shared, platform_.temporaryFolder() + "screenshot.jpg");
    EXPECT_TRUE(isJpeg(shared));

    // A write that fails is a failure.
    EXPECT_FALSE(QXUtils::saveLastScreenShot(dir_.file("missing/folder/x.png"), false, false));
}

TEST_F(ScreensTest, ARememberedFileIsReencodedForJpegOrCopied) {
    ASSERT_TRUE(expectedPicture(8, 8, 0, 0, 4, 4)->saveToFile(dir_.file("shot.png")));
    ASSERT_TRUE(expectedPicture(8, 8, 0, 0, 4, 4)->saveToFile(dir_.file("shot.jpg")));
    QXUtils::captureScreenFromFile("shot.png");
    // The remembered file is a PNG and a JPEG is asked for, so it must be encoded anew; the PNG
    // request after it can copy the file byte for byte.
    ASSERT_TRUE(QXUtils::saveLastScreenShot(dir_.file("out.jpg"), true, false));
    EXPECT_TRUE(isJpeg(dir_.file("out.jpg")));
    ASSERT_TRUE(QXUtils::saveLastScreenShot(dir_.file("out.png"), false, false));
    EXPECT_EQ(readBytes(dir_.file("out.png")), readBytes(dir_.file("shot.png")));

    QXUtils::captureScreenFromFile("shot.jpg");
    ASSERT_TRUE(QXUtils::saveLastScreenShot(dir_.file("copy.jpg"), true, false));
    // Equal bytes prove a plain copy: the JPEG is not decoded and compressed a second time, which
    // would lose quality.
    EXPECT_EQ(readBytes(dir_.file("copy.jpg")), readBytes(dir_.file("shot.jpg")));
}

TEST_F(ScreensTest, AlbumSavesNeverOverwriteAndReportSuccessOnlyWhenWritten) {
    QXUtils::captureScreen(content_, false);
    platform_.clearCalls();
    // Read once for all the expected names. The three saves share this stamp and the same prefix,
    // so their names collide and the later ones get _2 and _3.
    const std::string stamp = QXUtils::getSystemYMDHMS();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(QXUtils::saveLastScreenShotToSystemAlbum("TumblePark", true, false));
    const std::string first = album() + "TumblePark" + stamp + ".jpg";
    const std::vector<std::string> names{first, album() + "TumblePark" + stamp + "_2.jpg",
                                         album() + "TumblePark" + stamp + "_3.jpg"};
    EXPECT_EQ(platform_.albumPictures(), names);
    for (const std::string& name : names) EXPECT_TRUE(isJpeg(name)) << name;
    const std::vector<std::string> sent = lines();
    // Each save makes three calls in a fixed order, so three saves make nine: ask for the folder,
    // report the written file, show the message.
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[0], "string 5 \"TumblePark\" -> \"" + platform_.albumFolder() + "\"");
    EXPECT_EQ(sent[1], "void 17 \"" + first + "\"");
    EXPECT_EQ(sent[2],
              R"(callback 7 tag -1 "Success!|The picture that created has been added into your Photos Album!")");

    // A PNG without a prefix.
    ASSERT_TRUE(QXUtils::saveLastScreenShotToSystemAlbum(nullptr, false, true));
    EXPECT_TRUE(isPng(album() + stamp + ".png"));

    // Nothing to save, or nowhere to write: no action 17, no message.
    for (const char* folder : {"", "/nonexistent/album", static_cast<const char*>(nullptr)}) {
        platform_.clearCalls();
        if (folder)
            platform_.setAnswer(QXUtils::ACTION_GET_PHOTO_ALBUM_FOLDER, folder);
        else
            QXUtils::releaseLastScreenShot();
        EXPECT_FALSE(QXUtils::saveLastScreenShotToSystemAlbum("TumblePark", true, false));
        ASSERT_EQ(platform_.calls().size(), 1u);
        EXPECT_EQ(platform_.calls()[0].action, QXUtils::ACTION_GET_PHOTO_ALBUM_FOLDER);
        platform_.resetAnswer(QXUtils::ACTION_GET_PHOTO_ALBUM_FOLDER);
    }
    // The three JPEGs and the one PNG from above; the failed saves added nothing.
    EXPECT_EQ(platform_.albumPictures().size(), 4u);
}

TEST_F(ScreensTest, AlbumNamesStayInsideTheAlbumFolder) {
    QXUtils::captureScreen(content_, false);
    const std::string stamp = QXUtils::getSystemYMDHMS();
    ASSERT_TRUE(QXUtils::saveLastScreenShotToSystemAlbum("../../escaped/", true, false));
    ASSERT_EQ(platform_.albumPictures().size(), 1u);
    // Each slash of the prefix becomes an underscore and the dots stay, so the prefix can no
    // longer name a folder.
    EXPECT_EQ(platform_.albumPictures()[0], album() + ".._.._escaped_" + stamp + ".jpg");
    EXPECT_TRUE(isJpeg(platform_.albumPictures()[0]));
    // Only the album folder holds pictures.
    ze::FileUtils* files = ze::FileUtils::getInstance();
    EXPECT_FALSE(files->isDirectoryExist(dir_.file("escaped")));
    EXPECT_FALSE(files->isDirectoryExist(dir_.file("data/escaped")));
    // Counted in the folder itself, so a stray second file would show up here.
    EXPECT_EQ(files->listFiles(platform_.albumFolder()).size(), 1u);
}

} // namespace
