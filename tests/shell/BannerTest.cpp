// The banner and snapshots of the scene base: the banner's place per scene
// (none on the title, the top edge in game 4, the bottom edge elsewhere), the
// backdrop and game 4's tool layer following the banner's real visibility,
// the camera's preview with its stamp, its mail, share and album buttons, an
// interstitial when it closes, and no mail or share without a written
// screenshot.
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "shell/core/Common.h"
#include "framework/QXButton.h"
#include "tests/shell/ShellFixture.h"
#include "tests/shell/TestScene.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVSnapshotLayer.h"
#include "ui-kit/KVTags.h"

namespace {

using zt::TestScene;

class BannerTest : public zt::ShellTest {
protected:
    void SetUp() override {
        zt::ShellTest::SetUp();
        at(0);
        step();
    }
};

// The banner height the desktop platform side answers ("{320,50}").
constexpr float kBannerHeight = 50;

TEST_F(BannerTest, TheBannerAndItsBackdropInEachKindOfScene) {
    struct Case {
        GameNumber number;
        const char* bannerAt;      // the start of the banner's argument; null: no banner
        float shownY, hiddenY;     // the backdrop's y
        float toolsLoweredBy;      // the tool layer while the banner shows
    };
    const float top = 768, bottom = 0;
    const Case cases[] = {
        {GAME_WELCOME, nullptr, 0, 0, 0},
        {GAME_P004, "5,-2,-1,", top, top + kBannerHeight + 5, kBannerHeight + 10},
        {GAME_P005, "5,-2,-2,", bottom + kBannerHeight, bottom - (kBannerHeight + 5), 0},
        {GAME_MAIN_SCENE, "5,-2,-2,", bottom + kBannerHeight, bottom - (kBannerHeight + 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        platform_.resetAnswer(QXUtils::ACTION_IS_ADS_REALLY_VISIBLE);
        activity_.clear();
        TestScene* scene = TestScene::run(c.number, c.number != GAME_WELCOME && c.number != GAME_MAIN_SCENE);
        ASSERT_NE(scene, nullptr);
        const std::vector<std::string> banners = platformCalls(12);
        if (!c.bannerAt) {
            EXPECT_TRUE(banners.empty());
            EXPECT_EQ(scene->adBackdrop, nullptr);
            EXPECT_EQ(scene->snapshotLayer, nullptr);
            continue;
        }
        ASSERT_EQ(banners.size(), 1u);
        EXPECT_EQ(banners[0].find(std::string("void 12 \"") + c.bannerAt), 0u) << banners[0];
        EXPECT_NE(banners[0].find(Common::getConfigValue("GOOGLE_ADS_ID")), std::string::npos);
        ze::LayerColor* backdrop = scene->adBackdrop;
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->getLocalZOrder(), PBase::kZAdBackdrop);
        EXPECT_EQ(backdrop->getContentSize(), ze::Size(1363, kBannerHeight));
        EXPECT_EQ(backdrop->getAnchorPoint(), ze::Vec2(0, 1));
        const ze::Vec2 tools = scene->toolLayer->getSavedPosition();

        // The banner shows (the platform answers "Y" while it is up): within a
        // poll and a move the backdrop covers its strip.
        step(30);
        EXPECT_TRUE(scene->adBackdropShown);
        EXPECT_EQ(backdrop->getPosition(), ze::Vec2(0, c.shownY));
        EXPECT_EQ(scene->toolLayer->getPosition(), ze::Vec2(tools.x, tools.y - c.toolsLoweredBy));

        // The banner goes: both back.
        platform_.setAnswer(QXUtils::ACTION_IS_ADS_REALLY_VISIBLE, "N");
        step(30);
        EXPECT_FALSE(scene->adBackdropShown);
        EXPECT_EQ(backdrop->getPosition(), ze::Vec2(0, c.hiddenY));
        EXPECT_EQ(scene->toolLayer->getPosition(), tools);
    }
}

TEST_F(BannerTest, TheCameraPreviewsTheSceneAndItsButtonsShareIt) {
    PBase* map = runScene(GAME_MAIN_SCENE);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->snapshotLayer, nullptr);
    EXPECT_EQ(map->snapshotLayer->getLocalZOrder(), PBase::kZSnapshot);
    step(30);
    activity_.clear();
    const size_t children = map->getChildrenCount();
    map->onPopupMenuClick(map->popupMenu->getButtonByTag(PBase::kTagCamera), nullptr);
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:camera"});
    EXPECT_FALSE(map->popupMenu->isVisible());
    EXPECT_FALSE(map->adBackdrop->isVisible());
    EXPECT_EQ(platformCalls(13).size(), 1u);
    EXPECT_EQ(map->getChildrenCount(), children);  // the stamp is gone again
    ASSERT_NE(QXUtils::getLastScreenShotTexture(), nullptr);
    step(40);  // the flash
    EXPECT_TRUE(map->snapshotLayer->isVisible());
    // The camera button answers once in 2 s.
    map->onPopupMenuClick(map->popupMenu->getButtonByTag(PBase::kTagCamera), nullptr);
    EXPECT_EQ(countActivity("sound", "Common:camera"), 1);

    activity_.clear();
    map->onSnapshotClick(map->snapshotLayer->getChildByTag(PBase::kTagShareMail), nullptr);
    ASSERT_EQ(platformCalls(2).size(), 1u);
    const std::string mail = platformCalls(2)[0];
    EXPECT_NE(mail.find("|Tumble Park!|"), std::string::npos);
    EXPECT_NE(mail.find("https://play.google.com/store/apps/details?id=com.vantor.tumblepark|"), std::string::npos);
    EXPECT_NE(mail.find("screenshot.jpg\""), std::string::npos);
    map->onSnapshotClick(map->snapshotLayer->getChildByTag(PBase::kTagShareSocial), nullptr);
    ASSERT_EQ(platformCalls(8).size(), 1u);
    EXPECT_NE(platformCalls(8)[0].find(Common::kShareApplication), std::string::npos);
    for (int i = 0; i < 2; ++i)
        map->onSnapshotClick(map->snapshotLayer->getChildByTag(PBase::kTagShareAlbum), nullptr);
    EXPECT_EQ(platform_.albumPictures().size(), 1u);
    EXPECT_EQ(countActivity("sound", "Common:button"), 3);

    // Closing brings the menu, the backdrop and the banner back, and an interstitial.
    activity_.clear();
    map->onSnapshotClick(map->snapshotLayer->getCloseButton(), nullptr);
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:close"});
    EXPECT_TRUE(map->popupMenu->isVisible());
    EXPECT_TRUE(map->adBackdrop->isVisible());
    EXPECT_EQ(platformCalls(12).size(), 1u);
    EXPECT_EQ(platformCalls(31), std::vector<std::string>{"void 31 \"0\""});
}

// A screenshot that could not be written is neither mailed nor shared.
TEST_F(BannerTest, NoMailOrShareWithoutAWrittenScreenshot) {
    PBase* map = runScene(GAME_MAIN_SCENE);
    ASSERT_NE(map, nullptr);
    map->showSnapshot(nullptr);
    platform_.setAnswer(QXUtils::ACTION_GET_TEMPORARY_FOLDER, data_.file("no/such/folder") + "/");
    activity_.clear();
    ze::LogCapture log;
    map->onSnapshotClick(map->snapshotLayer->getChildByTag(PBase::kTagShareMail), nullptr);
    map->onSnapshotClick(map->snapshotLayer->getChildByTag(PBase::kTagShareSocial), nullptr);
    EXPECT_TRUE(platformCalls(2).empty());
    EXPECT_TRUE(platformCalls(8).empty());
    EXPECT_TRUE(log.contains("no screenshot was written: nothing is mailed"));
    EXPECT_TRUE(log.contains("no screenshot was written: nothing is shared"));
}

// A game's own picture is previewed with the stamp, and its texture released.
TEST_F(BannerTest, AGamesPictureIsPreviewedAndItsTextureReleased) {
    TestScene* game = TestScene::run(GAME_P002);
    ASSERT_NE(game, nullptr);
    const size_t children = game->getChildrenCount();
    game->showSnapshot("game/p032_story/p002.png");
    EXPECT_EQ(game->getChildrenCount(), children);
    EXPECT_EQ(ze::TextureCache::getInstance()->getTextureForKey("game/p032_story/p002.png"), nullptr);
    ASSERT_NE(QXUtils::getLastScreenShotTexture(), nullptr);
    // The picture covers the visible width: the capture is the picture's box.
    EXPECT_TRUE(game->snapshotLayer->isVisible());
}

} // namespace
