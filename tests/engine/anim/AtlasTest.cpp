// Atlas text parsing: page and region lines, the variants the files use, and
// malformed input. Parsed off the render thread, pages only read their image's
// header, so these need no GL.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Atlas.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "tests/engine/anim/AnimTestSupport.h"

using namespace ze;

namespace {

// runOnWorker returns only once the thread is done, so the lambda may write to the local atlas by
// reference and the result is set before it is returned. A refused text comes back as null, which
// the callers check.
RefPtr<Atlas> parseOnWorker(const std::string& text, const std::string& folder) {
    RefPtr<Atlas> atlas;
    zt::runOnWorker([&] { atlas = Atlas::createFromText(text, folder, "test.atlas"); });
    return atlas;
}

// Goes on after the inserted text, so a replacement that contains what is searched for is not
// matched again: turning "\n" into "\r\n" would otherwise find the same newline forever. from must
// not be empty, since that matches at every position. Text without a match comes back unchanged
// and unreported.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
    return s;
}

} // namespace

TEST(Atlas, ReadsPagesAndRegionsOfTheFixture) {
    zt::TempDir dir;
    zt::SkeletonFiles files = zt::writeSkeletonFiles(dir);
    RefPtr<Atlas> atlas = zt::loadAtlasOnWorker(files.atlas);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 1u);
    const AtlasPage& page = atlas->getPages()[0];
    EXPECT_EQ(page.name, "fixture.png");
    EXPECT_EQ(page.path, dir.path() + "/fixture.png");
    EXPECT_EQ(page.format, "RGBA8888");
    EXPECT_EQ(page.minFilter, static_cast<GLenum>(GL_NEAREST));
    EXPECT_EQ(page.wrapS, static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    // The size comes from the image (the header has none); no texture off the render thread.
    EXPECT_EQ(page.width, 64);
    EXPECT_EQ(page.height, 64);
    EXPECT_FALSE(page.texture);
    EXPECT_FALSE(atlas->isResolved());

    ASSERT_EQ(atlas->getRegions().size(), 3u);
    const AtlasRegion* red = atlas->findRegion("body_red");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->x, 0);
    EXPECT_EQ(red->y, 20);
    EXPECT_EQ(red->width, 40);
    EXPECT_EQ(red->height, 20);
    EXPECT_EQ(red->originalWidth, 40);
    EXPECT_EQ(red->index, -1);
    EXPECT_FALSE(red->rotate);
    EXPECT_FLOAT_EQ(red->u, 0);
    // Page pixels divided by the image's size: the region starts at y 20 and is 20 high, so v runs
    // from 20 / 64 = 0.3125 to 40 / 64 = 0.625.
    EXPECT_FLOAT_EQ(red->v, 20.0f / 64);
    EXPECT_FLOAT_EQ(red->u2, 40.0f / 64);
    EXPECT_FLOAT_EQ(red->v2, 40.0f / 64);
    EXPECT_EQ(atlas->findRegion("missing"), nullptr);
}

TEST(Atlas, AcceptsTheWrittenVariants) {
    zt::TempDir dir;
    zt::SkeletonFiles files = zt::writeSkeletonFiles(dir);
    // The two-page case names second.png, and parsing reads the header of each page's image, so
    // the file has to exist. As a copy of the fixture page it is 64 x 64 too, which the divisions
    // by 64 below rely on.
    ASSERT_TRUE(FileUtils::getInstance()->copyFile(files.page, dir.file("second.png")));
    const std::string base = zt::kAtlasText;
    // The first three cases change only the notation and keep one page and three regions; "knob"
    // and "other" each add a fourth region. Cases 3 and 4 are parsed again by index after the
    // loop, so a new case belongs at the end.
    struct Case {
        const char* label;
        std::string text;
        size_t pages, regions;
    } cases[] = {
        {"CRLF line ends", replaceAll(base, "\n", "\r\n"), 1, 3},
        {"numbers written as reals", replaceAll(base, "  size: 40, 20", "  size: 40.000000, 20.000000"), 1, 3},
        {"no empty first line", base.substr(1), 1, 3},
        {"page size header, split and pad lines",
         replaceAll(base, "fixture.png\n", "fixture.png\nsize: 128, 128\n") +
             "knob\n  rotate: false\n  xy: 50, 0\n  size: 10, 10\n  split: 1, 1, 1, 1\n  pad: 0, 0, 0, 0\n"
             "  orig: 10, 10\n  offset: 0, 0\n  index: 3\n",
         1, 4},
        {"two pages", base + "\nsecond.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: xy\n"
                             "other\n  rotate: true\n  xy: 2, 4\n  size: 8, 16\n  orig: 8, 16\n  offset: 0, 0\n  index: -1\n",
         2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RefPtr<Atlas> atlas = parseOnWorker(c.text, dir.path());
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->getPages().size(), c.pages);
        EXPECT_EQ(atlas->getRegions().size(), c.regions);
        const AtlasRegion* body = atlas->findRegion("body");
        ASSERT_TRUE(body);
        EXPECT_EQ(body->width, 40);
        EXPECT_EQ(body->height, 20);
        EXPECT_EQ(atlas->getPages()[0].width, 64);  // the image's size, not the header's
    }
    RefPtr<Atlas> two = parseOnWorker(cases[4].text, dir.path());
    ASSERT_TRUE(two);
    const AtlasPage& second = two->getPages()[1];
    // These differ from the first page's nearest filter and clamped wrap, so each page keeps its
    // own header values. "repeat: xy" sets both directions.
    EXPECT_EQ(second.minFilter, static_cast<GLenum>(GL_LINEAR));
    EXPECT_EQ(second.wrapS, static_cast<GLenum>(GL_REPEAT));
    EXPECT_EQ(second.wrapT, static_cast<GLenum>(GL_REPEAT));
    // A rotated region covers its height x width in the page.
    const AtlasRegion* other = two->findRegion("other");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->rotate);
    EXPECT_EQ(other->pageIndex, 1);
    // "other" is written as 8 x 16 at (2, 4). Turned, it takes 16 across and 8 down, so it ends at
    // 18 / 64 = 0.28125 and 12 / 64 = 0.1875.
    EXPECT_FLOAT_EQ(other->u2, (2.0f + 16) / 64);
    EXPECT_FLOAT_EQ(other->v2, (4.0f + 8) / 64);
    RefPtr<Atlas> knob = parseOnWorker(cases[3].text, dir.path());
    ASSERT_TRUE(knob && knob->findRegion("knob"));
    EXPECT_EQ(knob->findRegion("knob")->index, 3);
}

TEST(Atlas, PagePathIsTheBareNameWithoutAFolder) {
    zt::TempDir dir;
    zt::SkeletonFiles files = zt::writeSkeletonFiles(dir);
    // Without a folder the image can only be found through the search paths. They belong to the
    // shared FileUtils instance, so they are emptied again before the first ASSERT, which could
    // leave the test early and pass this folder on to later tests.
    FileUtils::getInstance()->setSearchPaths({dir.path() + "/"});
    RefPtr<Atlas> atlas = parseOnWorker(zt::kAtlasText, "");
    FileUtils::getInstance()->setSearchPaths({});
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getPages()[0].path, "fixture.png");
}

TEST(Atlas, MalformedTextAndMissingImagesAnswerNullWithALogLine) {
    zt::TempDir dir;
    zt::writeSkeletonFiles(dir);
    const std::string base = zt::kAtlasText;
    // Each text goes wrong in one place, and logged is a fragment of the line expected for it. The
    // binary case gives its length, 16, because a string made from the bare literal would end at
    // the zero byte after 13 characters. The single-number case matches up to the name "body_red"
    // so that only the region before it loses a number.
    struct Case {
        const char* label;
        std::string text;
        const char* logged;
    } cases[] = {
        {"empty text", "", "no pages"},
        {"only empty lines", "\n\n\r\n", "no pages"},
        {"region property before any region", "\nfixture.png\nxy: 0, 0\n", "region property outside a region"},
        {"bad numbers", replaceAll(base, "xy: 0, 20", "xy: zero, 20"), "bad xy"},
        {"one number for a pair", replaceAll(base, "size: 40, 20\n  orig: 40, 20\n  offset: 0, 0\n  index: -1\nbody_red",
                                              "size: 40\n  orig: 40, 20\n  offset: 0, 0\n  index: -1\nbody_red"),
         "bad size"},
        {"no empty line before a page", base + "fixture.png\nformat: RGBA8888\n", "page property inside a region"},
        {"bad filter", replaceAll(base, "Nearest,Nearest", "Blurry,Nearest"), "bad filter"},
        {"bad rotate", replaceAll(base, "rotate: false\n  xy: 0, 0", "rotate: maybe\n  xy: 0, 0"), "bad rotate"},
        {"binary", std::string("\nfixture.png\n\0\x01\x02", 16), "not text"},
        {"missing page image", replaceAll(base, "fixture.png", "nothere.png"), "nothere.png cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy this
        // one. It has to be in place before the worker starts.
        LogCapture log;
        RefPtr<Atlas> atlas = parseOnWorker(c.text, dir.path());
        EXPECT_FALSE(atlas);
        EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "" : log.lines().back());
    }
    LogCapture log;
    EXPECT_FALSE(Atlas::createFromFile(dir.file("none.atlas")));
    EXPECT_TRUE(log.contains("none.atlas"));
}

TEST(Atlas, MissingPageImageOnTheRenderThreadFails) {
    zt::TempDir dir;
    LogCapture log;
    // Called directly on the test's thread, with no files written to the folder. The message says
    // "loaded" where the worker's says "read", which tells the two ways of handling a page apart.
    RefPtr<Atlas> atlas = Atlas::createFromText(zt::kAtlasText, dir.path(), "render.atlas");
    EXPECT_FALSE(atlas);
    EXPECT_TRUE(log.contains("fixture.png cannot be loaded"));
}

TEST(Atlas, ReadsImageSizesFromHeaders) {
    zt::TempDir dir;
    zt::SkeletonFiles files = zt::writeSkeletonFiles(dir);
    int w = 0, h = 0;
    EXPECT_TRUE(readImageSize(files.page, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    RefPtr<Image> jpeg = RefPtr<Image>::adopt(new Image());
    // Unequal sides show a swap of width and height, which the square 64 x 64 page could not.
    jpeg->initWithSize(12, 7, false);
    std::vector<uint8_t> bytes = jpeg->encodeJPEG();
    // Built from the iterators, the string keeps zero bytes inside the JPEG data.
    std::string path = dir.write("photo.jpg", std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(readImageSize(path, w, h));
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 7);
    // The name ends in .png but the content is no image, so the answer has to come from the bytes.
    std::string junk = dir.write("junk.png", "not an image at all");
    EXPECT_FALSE(readImageSize(junk, w, h));
    EXPECT_FALSE(readImageSize(dir.file("absent.png"), w, h));
}
