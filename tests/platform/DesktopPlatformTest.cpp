// The desktop platform side's own parts: voice playback timed by the recorded
// clip, message boxes answered from a script, pictures copied into the album
// and the outbox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/FileUtils.h"
#include "tests/framework/platform/PlatformFixture.h"

namespace {

// Calls the QXUtils wrappers against the fixture's desktop platform and checks the texts that
// reach the callbacks and the files left in the data folder. Playback and message boxes answer as
// frames are stepped, so those tests alternate a call with step or wait before looking at the
// collected texts. Copying pictures needs no frames in between.
class DesktopPlatformTest : public zt::PlatformFixture {
protected:
    // The returned callback holds a reference to the vector, which therefore has to outlive any
    // answer still pending.
    QXUtils::ActionCallback into(std::vector<std::string>& texts) {
        return [&texts](int, const std::string& data) { texts.push_back(data); };
    }
    // Frames until the virtual time has moved on by about that much.
    void wait(double seconds) { step(static_cast<int>(seconds * 60 + 0.5)); }
};

TEST_F(DesktopPlatformTest, PlaybackLastsAsLongAsTheRecordingAndStopCancelsIt) {
    QXUtils::talkingStartRecord(1, 1, 1.3f, false, 2, 0, nullptr);
    wait(1.5);
    QXUtils::talkingStopRecord();
    EXPECT_NEAR(platform_.clipSeconds(), 1.5, 0.02);

    std::vector<std::string> texts;
    QXUtils::talkingStartPlayLast(3, 0, into(texts));
    step(2);
    EXPECT_EQ(texts, std::vector<std::string>{"started"});
    // Together with the two frames above this makes 86 frames, about 1.43 s and short of the 1.5 s
    // clip; the 12 frames that follow bring it to about 1.63 s, past the end.
    wait(1.4);
    EXPECT_EQ(texts.size(), 1u);
    wait(0.2);
    EXPECT_EQ(texts, (std::vector<std::string>{"started", "stoped"}));

    // Played in a loop the way the recorder does it: on "stoped", stop and play again.
    std::vector<std::string> loop;
    QXUtils::talkingStartPlayLast(3, 0, [&](int, const std::string& data) {
        loop.push_back(data);
        if (data == "stoped") {
            QXUtils::talkingStopPlaying(true);
            // Stopping and restarting must work from inside the callback. The second playback gets
            // no callback, so the list keeps just two texts.
            QXUtils::talkingStartPlayLast(3, 0, nullptr);
        }
    });
    wait(1.6);
    EXPECT_EQ(loop, (std::vector<std::string>{"started", "stoped"}));

    texts.clear();
    // The restarted clip is still playing here, about 0.1 s in, and this start takes its place.
    QXUtils::talkingStartPlayLast(3, 0, into(texts));
    step(2);
    QXUtils::talkingStopPlaying(false);
    // Waiting twice the clip's length would let a "stoped" arrive if stopping had not cancelled
    // it.
    wait(3);
    EXPECT_EQ(texts, std::vector<std::string>{"started"}) << "stopped before the end";
    EXPECT_FALSE(platform_.isPlaying());
}

TEST_F(DesktopPlatformTest, MessageBoxesTakeTheScriptedAnswersInOrder) {
    // Two answers are queued for three boxes; each answered box uses one up, which leaves the last
    // without any.
    platform_.scriptAnswer(1, "Y");
    platform_.scriptAnswer(2, "second");
    std::vector<std::string> texts;
    QXUtils::showMessageYesNo("Sure?", 1, into(texts));
    step();
    QXUtils::showMessage3Button(nullptr, "Which?", "A", "B", nullptr, 2, into(texts));
    step();
    QXUtils::showMessageYesNo("Again?", 1, into(texts));
    step(3);
    EXPECT_EQ(texts, (std::vector<std::string>{"Y", "second"})) << "the third box is still open";
    EXPECT_EQ(platform_.scriptedAnswersLeft(), 0u);
}

TEST_F(DesktopPlatformTest, PicturesFromElsewhereAreCopiedIntoTheAlbumAndTheOutbox) {
    const std::string picture = dir_.write("made/pic.jpg", "jpeg bytes");
    QXUtils::getTemporaryFolderPath();
    EXPECT_EQ(platform_.temporaryFolder(), dir_.file("data/tmp/"));
    ze::FileUtils* files = ze::FileUtils::getInstance();
    EXPECT_TRUE(files->isDirectoryExist(platform_.temporaryFolder()));

    QXUtils::callaction_void(QXUtils::ACTION_ADD_TO_PHOTO_ALBUM, picture);
    // Adding the same picture again must not overwrite the first copy, so the second gets the
    // suffix "_2".
    QXUtils::callaction_void(QXUtils::ACTION_ADD_TO_PHOTO_ALBUM, picture);
    EXPECT_EQ(platform_.albumPictures(),
              (std::vector<std::string>{dir_.file("data/album/pic.jpg"), dir_.file("data/album/pic_2.jpg")}));
    QXUtils::sendEMail("to@x", "Subject", "Body", picture.c_str());
    // Mail and sharing put their copies in the same outbox, so the names are numbered across both.
    QXUtils::sharePhoto(picture);
    EXPECT_EQ(platform_.outbox(),
              (std::vector<std::string>{dir_.file("data/outbox/pic.jpg"), dir_.file("data/outbox/pic_2.jpg")}));
    for (const std::string& copy : platform_.outbox()) EXPECT_EQ(files->getDataFromFile(copy), "jpeg bytes");
}

} // namespace
