// The pictures, sounds, skeletons, plists and fonts of the generated tree, read
// back through the engine's own readers.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <set>
#include <thread>

#include "engine/anim/Atlas.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TMXTiledMap.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ResgenTestSupport.h"
#include "tools/resgen/Descriptions.h"
#include "tools/resgen/Generator.h"
#include "tools/resgen/Writers.h"

using namespace ze;
namespace fs = std::filesystem;

namespace {

// Gives null when the file does not load, so a caller can assert on the result before it reads
// sizes or pixels.
RefPtr<Image> decode(const std::string& rel) {
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    if (!image->initWithImageFile(zt::resource(rel))) return nullptr;
    return image;
}

// The caller keeps (x, y) inside the image. With four bytes a pixel, (16, 16) of a picture 32 wide
// is at byte (16 * 32 + 16) * 4 = 2112.
Color4B pixel(const Image* image, int x, int y) {
    const uint8_t* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

// Returns only once fn has finished, so a lambda may capture the test's locals by reference and
// its results can be read straight after the call.
void onWorker(const std::function<void()>& fn) {
    std::thread t(fn);
    t.join();
}

// The descriptions as the build read them (for the sound table).
const zoo::resgen::Model& described() {
    // The lambda runs once, at the first call, and later calls share the same model. The generator
    // is kept until the process ends, so references into the model stay valid in whichever test
    // asks. The sound table is loaded before the descriptions.
    static zoo::resgen::Generator* gen = [] {
        auto* g = new zoo::resgen::Generator();
        g->loadSoundTable(zt::soundTableFile());
        g->load({zt::descriptionsDir()});
        return g;
    }();
    return gen->model();
}

} // namespace

TEST(ResgenAssets, PicturesDecodeAtTheirSizesAndAreNeverBlack) {
    struct SizeCase {
        const char* path;
        int w, h;
    };
    // Only ok.png is not square (150 by 90), so it is the case that would show width and height
    // being swapped.
    for (const SizeCase& c : std::initializer_list<SizeCase>{{"base/none.png", 8, 8},
                                                              {"pen/solid_brush.png", 32, 32},
                                                              {"game/p003_hairCut/dot.png", 16, 16},
                                                              {"fixtures/images/spot.png", 300, 300},
                                                              {"fixtures/images/ok.png", 150, 90},
                                                              {"fixtures/images/bench/pic40.png", 128, 128},
                                                              {"fixtures/images/noanchor.png", 120, 120},
                                                              {"fixtures/particles/burst.png", 32, 32}}) {
        RefPtr<Image> image = decode(c.path);
        ASSERT_TRUE(image) << c.path;
        EXPECT_EQ(image->getWidth(), c.w) << c.path;
        EXPECT_EQ(image->getHeight(), c.h) << c.path;
    }
    // The pens are plain white discs: opaque white in the middle, clear corners.
    RefPtr<Image> brush = decode("pen/solid_brush.png");
    // (16, 16) is the middle of the 32x32 brush. The corner is about 22 pixels from there, beyond
    // a disc of radius 16, and only its alpha is checked.
    EXPECT_EQ(pixel(brush.get(), 16, 16), Color4B(255, 255, 255, 255));
    EXPECT_EQ(pixel(brush.get(), 0, 0).a, 0);

    // Neighbours in the descriptions get different colours.
    RefPtr<Image> ok = decode("fixtures/images/ok.png"), down = decode("fixtures/images/ok_down.png");
    // One differing channel is enough to tell the two pictures apart; alpha does not count. Both
    // are read at the same place, near the top left corner.
    Color4B a = pixel(ok.get(), 2, 2), b = pixel(down.get(), 2, 2);
    EXPECT_TRUE(a.r != b.r || a.g != b.g || a.b != b.b);

    // No pixel of any picture is black, transparent ones included (erased-canvas
    // judgements count r = g = b = 0).
    int images = 0;
    // Walks the whole generated tree, subfolders included, so a picture added to the descriptions
    // later is covered without a change here.
    for (const auto& e : fs::recursive_directory_iterator(zt::resourcesDir())) {
        if (e.path().extension() != ".png") continue;
        ++images;
        RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
        ASSERT_TRUE(image->initWithImageFile(e.path().string())) << e.path();
        const uint8_t* p = image->getData();
        // Steps one pixel at a time and leaves alpha out. A pixel fails only when all three
        // colours are 0, so (0, 0, 1) passes. The index in the message counts row by row: pixel
        // 200 of a picture 150 wide is (50, 1).
        for (size_t i = 0; i < image->getDataLen(); i += 4)
            ASSERT_FALSE(p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 0) << e.path() << " pixel " << i / 4;
    }
    // Without a minimum, a tree with no pictures would pass, since the loop above would have
    // nothing to check.
    EXPECT_GT(images, 60);
}

// Checks the lengths in two steps: known names against the table's answer, then every file's
// decoded audio against that same answer. A wrong rule in the table shows in the first step, a
// wrongly written file in the second.
TEST(ResgenAssets, EverySoundOfTheTableDecodesAtItsLength) {
    const zoo::resgen::SoundTable& table = described().sounds;
    // Both counts are exact, so a change to the table's rows or files has to be matched here.
    // There are more files than rows, so the loop at the end goes by file.
    EXPECT_EQ(table.rows.size(), 266u);  // the ":" row names no file
    const std::vector<std::string> files = table.files();
    ASSERT_EQ(files.size(), 276u);
    // Lengths: default, voice, looping, limited (capped), shared by rows of different needs.
    struct LengthCase {
        const char* base;
        double seconds;
    };
    for (const LengthCase& c : std::initializer_list<LengthCase>{{"button", 0.4},
                                                                  {"0", 0.4},
                                                                  {"voice_admin_intro01", 1.0},
                                                                  {"P031_failed", 1.0},
                                                                  {"BGM_01", 2.0},
                                                                  {"Crocodile_snore", 2.0},
                                                                  {"voice_admin_tone01", 1.5},
                                                                  {"Common_roll", 0.9},
                                                                  {"voice_lion_tone01", 2.5},
                                                                  {"P012_fly_01", 3.0},
                                                                  {"voice_peacock_wrong", 3.0},
                                                                  {"Effect_hair", 2.0}})
        EXPECT_DOUBLE_EQ(table.secondsOf(c.base), c.seconds) << c.base;

    std::set<double> pitches;
    for (size_t i = 0; i < files.size(); ++i) {
        // The tone comes from the file's index and the number of files, so the index must follow
        // the order of table.files().
        pitches.insert(zoo::resgen::toneFrequency(i, files.size()));
        const std::string path = zt::resource("sound/" + files[i] + ".mp3");
        PcmData pcm;
        ASSERT_TRUE(decodeMp3(zt::readText(path), path, pcm)) << path;
        // MP3 audio comes in whole frames (1152 samples, about 26 ms at 44.1 kHz), so a decoded
        // length need not match to the sample; 0.03 s leaves room for that.
        EXPECT_NEAR(pcm.duration(), table.secondsOf(files[i]), 0.03) << path;
    }
    // A set drops duplicates, so equal sizes mean that no two files share a tone. This compares
    // the computed frequencies; the pitch of the decoded audio is not measured.
    EXPECT_EQ(pitches.size(), files.size());
}

// Follows one small skeleton from atlas text to animations, checking links between the parts (bone
// to parent, skin to atlas region, slot to attachment) as well as plain values. Two more fixtures
// at the end cover a generated skeleton and an atlas with an unusual start.
TEST(ResgenAssets, SkeletonsReadThroughTheSkeletalRuntime) {
    const std::string atlasText = zt::readText(zt::resource("fixtures/skeleton/tiny/tiny.atlas"));
    ASSERT_FALSE(atlasText.empty());
    // The empty first line puts the first page after a blank line, as later pages are. The gap
    // fixture at the end of this test is the opposite case.
    EXPECT_EQ(atlasText[0], '\n');
    EXPECT_EQ(atlasText.back(), '\n');

    RefPtr<SkeletonData> data;
    RefPtr<Atlas> atlas;
    // Loads off the test's thread. A failed load just leaves the pointers null; the asserts wait
    // until after the join, because a fatal assert inside the lambda would leave only the lambda
    // and not the test.
    onWorker([&] {
        atlas = Atlas::createFromFile(zt::resource("fixtures/skeleton/tiny/tiny.atlas"));
        if (atlas) data = SkeletonJson(atlas.get()).readSkeletonDataFile(zt::resource("fixtures/skeleton/tiny/tiny.json"));
    });
    ASSERT_TRUE(atlas);
    ASSERT_TRUE(data);
    ASSERT_EQ(atlas->getPages().size(), 1u);
    EXPECT_EQ(atlas->getPages()[0].name, "tiny.png");
    EXPECT_EQ(atlas->getPages()[0].width, 246);   // the page image's own size
    ASSERT_TRUE(atlas->findRegion("head_red"));
    EXPECT_EQ(atlas->findRegion("head_red")->width, 60);

    ASSERT_EQ(data->bones.size(), 4u);
    EXPECT_EQ(data->bones[0].name, "root");
    EXPECT_EQ(data->bones[0].x, 0);
    EXPECT_EQ(data->bones[0].y, 0);
    EXPECT_EQ(data->bones[0].rotation, 0);
    EXPECT_EQ(data->bones[0].scaleX, 1);
    const BoneData* arm = data->findBone("arm");
    ASSERT_TRUE(arm);
    // parentIndex is a position in data->bones, so the parent is checked by name through that
    // list.
    EXPECT_EQ(data->bones[arm->parentIndex].name, "body");
    EXPECT_FLOAT_EQ(arm->rotation, -30);
    EXPECT_FLOAT_EQ(arm->scaleX, 1.5f);
    ASSERT_EQ(data->slots.size(), 4u);
    EXPECT_EQ(data->findSlot("head")->attachmentName, "head");
    ASSERT_TRUE(data->defaultSkin);
    Skin* red = data->findSkin("red");
    ASSERT_TRUE(red);
    // The cast is unchecked and relies on the fixture giving the red skin a region attachment for
    // "head".
    auto* redHead = static_cast<RegionAttachment*>(red->getAttachment(data->findSlotIndex("head"), "head"));
    ASSERT_TRUE(redHead);
    // Compares addresses: the attachment has to refer to the very region object held by this
    // atlas, which is why atlas is kept alive outside the worker's lambda.
    EXPECT_EQ(redHead->getRegion(), atlas->findRegion("head_red"));
    Attachment* box = data->defaultSkin->getAttachment(data->findSlotIndex("box"), "box");
    ASSERT_TRUE(box);
    ASSERT_EQ(box->getType(), AttachmentType::BoundingBox);
    // Counts single numbers, not corners: a box of four corners has 4 * 2 = 8.
    EXPECT_EQ(static_cast<BoundingBoxAttachment*>(box)->worldVerticesLength, 8);
    const EventData* hit = data->findEvent("hit");
    ASSERT_TRUE(hit && data->findEvent("stop"));
    EXPECT_EQ(hit->intValue, 2);
    EXPECT_EQ(hit->stringValue, "paw");
    const SkeletonAnimation* walk = data->findAnimation("aniWalk");
    ASSERT_TRUE(walk);
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.4f);
    EXPECT_FLOAT_EQ(walk->findEventTime("hit"), 0.2f);
    // "stop" falls exactly at the animation's end, 0.4 s, so an event on the last moment must be
    // kept and found as well.
    EXPECT_FLOAT_EQ(walk->findEventTime("stop"), 0.4f);
    ASSERT_TRUE(data->findAnimation("aniIdle"));
    EXPECT_FLOAT_EQ(data->findAnimation("aniIdle")->getDuration(), 0.3f);

    // A skeleton made for a document node: root, one bone, one region, its animations.
    RefPtr<SkeletonData> bench;
    // The atlas lives only inside the lambda here. That is enough because the checks below read
    // bones and animations, nothing that leads into an atlas region.
    onWorker([&] {
        RefPtr<Atlas> a = Atlas::createFromFile(zt::resource("fixtures/skeleton/preload_bench/sk1/sk1.atlas"));
        if (a) bench = SkeletonJson(a.get()).readSkeletonDataFile(zt::resource("fixtures/skeleton/preload_bench/sk1/sk1.json"));
    });
    ASSERT_TRUE(bench);
    EXPECT_EQ(bench->bones[0].name, "root");
    ASSERT_TRUE(bench->findAnimation("aniIdle"));
    EXPECT_FLOAT_EQ(bench->findAnimation("aniIdle")->getDuration(), 0.3f);

    // The preload-gap fixture: its first page does not follow an empty line;
    // the second does.
    const std::string gap = zt::readText(zt::resource("fixtures/skeleton/gap/gap.atlas"));
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // text starts with this page name.
    EXPECT_EQ(gap.rfind("gap.png\n", 0), 0u);
    EXPECT_NE(gap.find("\n\ngap2.png\n"), std::string::npos);
}

TEST(ResgenAssets, APicturesColourDependsOnlyOnItsOwnPath) {
    // Adding a description file (a game's, read before the shell's) leaves
    // the colours of every other file's pictures, and so the golden images
    // drawn from them, as they were; neighbours still differ.
    const char* const shell = R"({"images": ["s/a.png 20x20 plain", "s/b.png 20x20 plain"]})";
    const char* const game = R"({"images": ["g/x.png 20x20 plain", "g/y.png 20x20 plain"]})";
    // Builds a whole tree from the given descriptions, in the given order, and returns the middle
    // pixel of one 20x20 picture. Folder and generator are new for each call, so nothing carries
    // over from one call to the next.
    auto colourOf = [](std::initializer_list<std::pair<const char*, const char*>> files, const char* picture) {
        zt::TempDir dir;
        zoo::resgen::Generator gen;
        // Each pair holds the file name first and the text second; loadText takes them the other
        // way round. The checks are EXPECT because a fatal assert cannot be used in a lambda that
        // returns a value.
        for (const auto& f : files) EXPECT_TRUE(gen.loadText(f.second, f.first));
        EXPECT_TRUE(gen.write(dir.path(), zoo::resgen::WriteOptions{false, 1}));
        RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
        EXPECT_TRUE(image->initWithImageFile(dir.file(picture)));
        // A picture that failed to load has no data; the default colour then stands in, so the
        // read does not go through a null pointer.
        return image->getData() ? pixel(image.get(), 10, 10) : Color4B();
    };
    const Color4B alone = colourOf({{"shell.json", shell}}, "s/b.png");
    // With the game's file in front, b.png moves from second to fourth picture overall. A colour
    // chosen by position in the list would change here; one chosen by the picture's path does not.
    EXPECT_EQ(colourOf({{"game.json", game}, {"shell.json", shell}}, "s/b.png"), alone);
    EXPECT_NE(colourOf({{"shell.json", shell}}, "s/a.png"), alone);
}

TEST(ResgenAssets, APageThatIsAlsoAPictureKeepsThePicturesSize) {
    // "big" lives on a page of its own that the images section describes at
    // half the declared region (a scene registers a texture twice the size
    // under the page's path); "small" packs onto the skeleton's own page.
    zt::TempDir dir;
    zoo::resgen::Generator gen;
    // big.png is described twice with different sizes: 120x80 as a region in the skin, 60x40 as a
    // picture. The checks below expect the file to take the second and the atlas region to keep
    // the first.
    ASSERT_TRUE(gen.loadText(R"({
      "skeletons": [{"path": "s/s.json", "slots": ["big root big", "small root small"],
                     "skins": {"default": ["big: big 120x80 page=big.png", "small: small 30x20"]}}],
      "images": ["s/big.png 60x40"]})", "page.json"));
    ASSERT_TRUE(gen.write(dir.path(), zoo::resgen::WriteOptions{false, 1}));
    // The two sizes given for big.png must not make check report anything about a tree that was
    // just written.
    EXPECT_TRUE(gen.check(dir.path()).empty());

    RefPtr<Image> big = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(big->initWithImageFile(dir.file("s/big.png")));
    EXPECT_EQ(big->getWidth(), 60);
    EXPECT_EQ(big->getHeight(), 40);
    RefPtr<Image> own = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(own->initWithImageFile(dir.file("s/s.png")));
    // 30 is the width of "small" alone, so "big", 120 wide, was not packed onto this page as well.
    EXPECT_EQ(own->getWidth(), 30);

    RefPtr<Atlas> atlas;
    onWorker([&] { atlas = Atlas::createFromFile(dir.file("s/s.atlas")); });
    ASSERT_TRUE(atlas);
    const AtlasRegion* region = atlas->findRegion("big");
    ASSERT_TRUE(region);
    // The region is larger than the page it lies on, 120x80 against 60x40, and the reader must
    // neither reject nor shrink it.
    EXPECT_EQ(region->width, 120);
    EXPECT_EQ(region->height, 80);
    EXPECT_EQ(atlas->pageOf(*region).name, "big.png");
    EXPECT_EQ(atlas->pageOf(*region).width, 60);  // the file's own size until a texture is supplied
}

// Particles, bitmap fonts, tile maps and sprite sheets load their images through
// the texture cache: these need a GL context.
class ResgenRendered : public ::testing::Test {
protected:
    // If the render system does not start, GoogleTest skips the test body but still calls
    // TearDown; pool_ is null until the last line, so deleting it is harmless then.
    void SetUp() override {
        ASSERT_TRUE(RenderSystem::start(RenderConfig()));
        FileUtils::getInstance()->setSearchPaths({zt::resourcesDir()});
        pool_ = new AutoreleasePool();
    }
    // The order matters: the pool, the cached fonts and the render thread's waiting tasks go
    // before the shutdown, while textures can still be released in a live GL context. The search
    // paths are emptied last so that later tests do not inherit them.
    void TearDown() override {
        delete pool_;
        BitmapFont::purgeAll();
        drainRenderThreadTasks();
        RenderSystem::shutdown();
        AutoreleasePool::framePool().clear();
        FileUtils::getInstance()->setSearchPaths({});
    }
    AutoreleasePool* pool_ = nullptr;
};

TEST_F(ResgenRendered, ParticlesFontsMapsAndSheetsLoad) {
    // Paths in this test are relative and found through the search path that SetUp installs,
    // unlike the other tests, which build full paths with zt::resource.
    ParticleSystem* burst = ParticleSystem::create("fixtures/particles/burst.plist");
    ASSERT_TRUE(burst);
    EXPECT_FLOAT_EQ(burst->getDuration(), 0.4f);
    EXPECT_EQ(burst->getTotalParticles(), 30);
    ParticleSystem* stream = ParticleSystem::create("fixtures/particles/stream.plist");
    ASSERT_TRUE(stream);
    EXPECT_FLOAT_EQ(stream->getDuration(), -1.0f);
    EXPECT_FLOAT_EQ(stream->getLife(), 0.8f);
    // The plist also embeds its texture, so it loads without the file.
    ValueMap dict = readPlistFile("fixtures/particles/burst.plist").asValueMap();
    dict["textureFileName"] = Value("nowhere.png");
    EXPECT_TRUE(ParticleSystem::createWithDictionary(dict, "fixtures/particles"));

    for (const char* fnt : {"fonts/num.fnt", "fonts/number.fnt", "fixtures/fonts/digits.fnt"}) {
        auto font = BitmapFont::get(fnt);
        ASSERT_TRUE(font) << fnt;
        // The space is looked up like the rest, so a font that leaves it out fails. All the
        // characters are ASCII, so char(c) prints them unchanged.
        for (char32_t c : std::u32string(U"+-x 0123456789")) EXPECT_TRUE(font->find(c)) << fnt << " " << char(c);
        // A space may have no width, so drawn size is checked on a digit only.
        EXPECT_GT(font->find(U'8')->width, 0);
    }

    TMXTiledMap* map = TMXTiledMap::create("fixtures/tmx/tiny.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getContentSize().width, 128);
    EXPECT_EQ(map->getContentSize().height, 96);

    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("fixtures/json/sheet.plist"));
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("sheet_b.png");
    ASSERT_TRUE(frame);
    // The frame cache is shared by the process, so the sheet's frames are taken out again; frame
    // is not used after this.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
}

// Compares the generated font with DejaVu Sans, glyph by glyph, through FreeType itself, and only
// then draws the heart with the engine's own font code.
TEST(ResgenAssets, TheTrueTypeFontDrawsTheAtSignAsAHeart) {
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face zoo = nullptr, original = nullptr;
    ASSERT_EQ(FT_New_Face(lib, zt::resource("fonts/zoo.ttf").c_str(), 0, &zoo), 0);
    // The comparison font must be installed at this system path; without it the test stops here.
    ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &original), 0);
    FT_Set_Pixel_Sizes(zoo, 0, 64);
    FT_Set_Pixel_Sizes(original, 0, 64);
    // "@" is one closed contour of twelve points, as wide as before.
    ASSERT_EQ(FT_Load_Char(zoo, '@', FT_LOAD_NO_SCALE), 0);
    // FT_LOAD_NO_SCALE gives outlines and advances in font units, so the 64 pixel size set above
    // and any hinting play no part, and the two fonts can be compared for exact equality.
    EXPECT_EQ(zoo->glyph->outline.n_contours, 1);
    EXPECT_EQ(zoo->glyph->outline.n_points, 12);
    // A face has a single glyph slot, overwritten by its next FT_Load_Char, so the advance is
    // copied out before more characters are loaded.
    const FT_Pos heartAdvance = zoo->glyph->advance.x;
    ASSERT_EQ(FT_Load_Char(original, '@', FT_LOAD_NO_SCALE), 0);
    EXPECT_EQ(heartAdvance, original->glyph->advance.x);
    // Every other character is untouched.
    for (char c : std::string("Sorry, you need 3 hearts!")) {
        // Only the characters of this sentence are sampled, and by their number of outline points,
        // not by the position of each point.
        ASSERT_EQ(FT_Load_Char(zoo, static_cast<FT_ULong>(c), FT_LOAD_NO_SCALE), 0);
        const short points = zoo->glyph->outline.n_points;
        ASSERT_EQ(FT_Load_Char(original, static_cast<FT_ULong>(c), FT_LOAD_NO_SCALE), 0);
        EXPECT_EQ(points, original->glyph->outline.n_points) << c;
    }
    // And it renders through the engine's font code.
    auto font = TrueTypeFont::get(zt::resource("fonts/zoo.ttf"), 40);
    ASSERT_TRUE(font);
    // At size 40 the heart has to be more than 20 pixels wide, over half the nominal size, which
    // rules out an empty or tiny bitmap.
    TrueTypeFont::Glyph heart = font->render(U'@', 0);
    EXPECT_TRUE(heart.exists);
    EXPECT_GT(heart.width, 20);
    // Faces go before their library: FT_Done_FreeType also destroys faces that are still open, and
    // calling FT_Done_Face on them afterwards would touch freed memory.
    FT_Done_Face(zoo);
    FT_Done_Face(original);
    FT_Done_FreeType(lib);
    TrueTypeFont::purgeAll();
}

// Reads the generated plists as plain values and checks the exact strings, so a change in number
// format, such as an added space or decimal point, fails here too.
TEST(ResgenAssets, CurveAndShapePlistsFollowTheirLoadersRules) {
    // Curves: entries of three positions; one path of consecutive indices from 0.
    Value path = readPlistFile(zt::resource("fixtures/curves/path.plist"));
    const ValueVector& points = valueForKey(path.asValueMap(), "points").asValueVector();
    const ValueVector& curves = valueForKey(path.asValueMap(), "curves").asValueVector();
    ASSERT_EQ(points.size(), 4u);
    ASSERT_EQ(curves.size(), 1u);
    // A curve names its points by index into the points list, and this single curve uses all four.
    EXPECT_EQ(curves[0].asString(), "0,1,2,3");
    // Handles 150 along the path: the first point's out-handle lies ahead of it.
    EXPECT_EQ(points[0].asString().substr(0, 10), "{-60,384}|");
    Value two = readPlistFile(zt::resource("fixtures/curves/two_paths.plist"));
    const ValueVector& twoCurves = valueForKey(two.asValueMap(), "curves").asValueVector();
    ASSERT_EQ(twoCurves.size(), 2u);
    // Indices run on through the shared points list instead of starting again for each path: a
    // second path beginning at 3 leaves 0 to 2 to the first.
    EXPECT_EQ(twoCurves[1].asString(), "3,4");
    // The point itself comes first, then its two handles: for x = 200 they lie at 150 and 250, 50
    // to either side on the same height.
    EXPECT_EQ(valueForKey(two.asValueMap(), "points").asValueVector()[1].asString(), "{200,100}|{150,100}|{250,100}");

    // Shapes: metadata, bodies, fixtures with their properties, polygons and circles.
    const ValueMap shapes = readPlistFile(zt::resource("fixtures/shapes/shapes.plist")).asValueMap();
    EXPECT_DOUBLE_EQ(valueForKey(valueForKey(shapes, "metadata").asValueMap(), "ptm_ratio").asDouble(), 32.0);
    const ValueMap& bodies = valueForKey(shapes, "bodies").asValueMap();
    ASSERT_EQ(bodies.size(), 5u);
    // at() throws for a body that is not there, which GoogleTest reports as a failure of this
    // test.
    const ValueMap& box = bodies.at("box").asValueMap();
    EXPECT_EQ(valueForKey(box, "anchorpoint").asString(), "{0.5,0.5}");
    const ValueMap& boxFixture = valueForKey(box, "fixtures").asValueVector()[0].asValueMap();
    EXPECT_EQ(valueForKey(boxFixture, "fixture_type").asString(), "POLYGON");
    // 65535 is 0xFFFF, all sixteen mask bits set.
    EXPECT_EQ(valueForKey(boxFixture, "filter_maskBits").asInt(), 65535);
    const ValueVector& square = valueForKey(boxFixture, "polygons").asValueVector()[0].asValueVector();
    ASSERT_EQ(square.size(), 4u);
    // The square is 70 wide and centred on the body's origin. Its first edge runs right along the
    // bottom, which with y upwards keeps the inside on the left.
    EXPECT_EQ(square[0].asString(), "{-35,-35}");
    EXPECT_EQ(square[1].asString(), "{35,-35}");   // counter-clockwise
    const ValueVector& twoFixtures = valueForKey(bodies.at("double").asValueMap(), "fixtures").asValueVector();
    ASSERT_EQ(twoFixtures.size(), 2u);
    // "polygons" is a list of polygons, each a list of points, so one fixture can hold several:
    // here two, next to a second fixture that is a circle.
    EXPECT_EQ(valueForKey(twoFixtures[0].asValueMap(), "polygons").asValueVector().size(), 2u);
    EXPECT_EQ(valueForKey(twoFixtures[1].asValueMap(), "fixture_type").asString(), "CIRCLE");
    EXPECT_TRUE(valueForKey(twoFixtures[1].asValueMap(), "isSensor").asBool());
    // A circle fixture has a "circle" map in place of point lists. Its position is relative to the
    // body, here 30 above the origin.
    const ValueMap& circle = valueForKey(twoFixtures[1].asValueMap(), "circle").asValueMap();
    EXPECT_DOUBLE_EQ(valueForKey(circle, "radius").asDouble(), 10);
    EXPECT_EQ(valueForKey(circle, "position").asString(), "{0,30}");
    // The triangle carries its own friction and restitution, two different numbers, so mixing up
    // the two keys would show.
    const ValueMap& tri = valueForKey(bodies.at("tri").asValueMap(), "fixtures").asValueVector()[0].asValueMap();
    EXPECT_DOUBLE_EQ(valueForKey(tri, "friction").asDouble(), 0.2);
    EXPECT_DOUBLE_EQ(valueForKey(tri, "restitution").asDouble(), 0.5);
}
