// The configuration tables: building per language, lookups by key and by group,
// the message texts, the language setting and its persisted code.
#include <gtest/gtest.h>

#include "engine/data/UserDefault.h"
#include "shell/core/CommonTemplate.h"
#include "shell/core/ConfigDataTemplate.h"
#include "shell/core/MessageHelper.h"
#include "shell/core/MessageTemplate.h"
#include "shell/core/SoundTemplate.h"
#include "shell/core/UnlockTemplate.h"
#include "tests/support/GameFixture.h"

namespace {

using Sounds = ConfigDataTemplate<SoundTemplate>;

// Copies the keys out as strings, so a result stays as it was when a later Lis call refills the
// buffer that all listings of a table share.
std::vector<std::string> keysOf(const std::vector<SoundTemplate*>& rows) {
    std::vector<std::string> keys;
    for (const SoundTemplate* r : rows) keys.push_back(r->key);
    return keys;
}

class ConfigTablesTest : public zt::GameTest {};

// A group name matches with its colon: "Common" and "Common:" list the same 31 rows, "Commo" lists
// none, and a full key such as "Common:button" lists just its own row.
TEST_F(ConfigTablesTest, GroupListingsFollowTheColonRuleInByteOrder) {
    EXPECT_TRUE(Sounds::Lis("").empty()) << "the empty group lists nothing";
    EXPECT_TRUE(Sounds::Lis("Commo").empty()) << "the colon is part of the group";
    const std::vector<std::string> common = keysOf(Sounds::Lis("Common"));
    // Must stop the test on a mismatch, as the next check reads the first five elements by
    // iterator.
    ASSERT_EQ(common.size(), 31u);
    EXPECT_EQ(std::vector<std::string>(common.begin(), common.begin() + 5),
              (std::vector<std::string>{"Common:button", "Common:camera", "Common:close", "Common:countdown_1",
                                        "Common:countdown_2"}));
    EXPECT_TRUE(std::is_sorted(common.begin(), common.end()));
    // Gives a key's index in the listing. Byte order puts sfx_09 before sfx_10 because '0' sorts
    // before '1' at the first differing character; the leading zero keeps the numbers in sequence.
    auto at = [&](const char* key) { return std::find(common.begin(), common.end(), key) - common.begin(); };
    EXPECT_LT(at("Common:sfx_09"), at("Common:sfx_10"));
    EXPECT_EQ(keysOf(Sounds::Lis("Common:")), common);
    EXPECT_EQ(keysOf(Sounds::Lis("Common:button")), std::vector<std::string>{"Common:button"});

    const std::vector<std::string> music = keysOf(Sounds::Lis("BGM"));
    ASSERT_EQ(music.size(), 22u);
    EXPECT_LT(std::find(music.begin(), music.end(), "BGM:p041_main"),
              std::find(music.begin(), music.end(), "BGM:p047_bandGame01"));

    // One shared buffer: the next listing replaces the previous one.
    const std::vector<SoundTemplate*>& first = Sounds::Lis("P042");
    // The result is held by reference here, not copied through keysOf, so the same variable goes
    // from the one P042 row to the 14 Effect rows after the next call.
    ASSERT_EQ(first.size(), 1u);
    Sounds::Lis("Effect");
    EXPECT_EQ(first.size(), 14u);
    EXPECT_EQ(&first, &Sounds::arr);
}

// Setting a language stores its code but touches no table. The next lookup compares the current
// language's name with lastLoadLanguage and rebuilds the table when they differ.
TEST_F(ConfigTablesTest, TablesAreBuiltOncePerLanguageAndRebuiltWhenItChanges) {
    const SoundTemplate* button = Sounds::Tem("Common:button");
    ASSERT_TRUE(button);
    EXPECT_EQ(Sounds::lastLoadLanguage, "English");
    Sounds::Lis("Common");
    EXPECT_EQ(Sounds::Tem("Common:button"), button) << "a second lookup builds nothing";
    EXPECT_EQ(Sounds::arr.size(), 31u);

    ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kFrench);
    // French is code 2. The fallback -7 is no language code, so a value that was never stored
    // can't pass for a stored one.
    EXPECT_EQ(ze::UserDefault::getInstance()->getIntegerForKey("LanguageType", -7), 2);
    EXPECT_EQ(Sounds::arr.size(), 31u) << "nothing happens until the next lookup";
    ASSERT_TRUE(isSoundKeyExist("Common:button"));
    EXPECT_EQ(Sounds::lastLoadLanguage, "French");
    EXPECT_TRUE(Sounds::arr.empty()) << "a rebuild empties the listing";
    EXPECT_EQ(Sounds::mapdata.size(), 266u) << "the same rows for every language";
    // Each table has its own lastLoadLanguage: the sound lookup above rebuilt only the sounds, and
    // this lookup brings the messages to French. The text itself is the same English one.
    EXPECT_EQ(MessageHelper::getMessageText("Admin:return"), "Are you sure you want to leave?");
    EXPECT_EQ(ConfigDataTemplate<MessageTemplate>::lastLoadLanguage, "French");

    // Code 6 is named "Default", which counts as a language of its own for the tables: the next
    // lookup rebuilds them under that name and still finds the rows.
    ConfigLanguageSetting::instance()->setCurLanguage(6);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Default");
    EXPECT_TRUE(isSoundKeyExist("Lion:tone"));
    EXPECT_EQ(Sounds::lastLoadLanguage, "Default");
    ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kEnglish);
}

TEST_F(ConfigTablesTest, TheLanguageCodeIsPersistedAndTheDeviceLanguageStandsForMinusOne) {
    // No stored code: the device's language, which the engine reports as English.
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), ConfigLanguageSetting::kEnglish);
    ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kJapanese);
    // Both the setting's instance and the in-memory user defaults have to go; if either stayed,
    // the 9 could come from memory and prove nothing about the file.
    ConfigLanguageSetting::release();
    ze::UserDefault::getInstance()->reset();  // read from the file again
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 9);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Japanese");

    const char* names[] = {"English", "Chinese", "French", "Italian", "German", "Spanish", "Default",
                           "Russian", "Korean", "Japanese", "Hungarian", "Portuguese", "Arabic"};
    // The array index is the language code, so the order of the names matters: names[2] is
    // "French" and names[9] is "Japanese".
    for (int code = 0; code <= 12; ++code) EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(code), names[code]);
    // Naming a code doesn't consult the device: -1 and 13 lie outside 0 to 12 and both give
    // "Default".
    EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(-1), "Default");
    EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(13), "Default");
}

TEST_F(ConfigTablesTest, MessagesThresholdsAndCommonSettings) {
    EXPECT_EQ(MessageHelper::getMessageText("Admin:intro12"),
              "Oh no, there is so much garbage here! Can you sort it all into the right bins?");
    EXPECT_EQ(MessageHelper::getMessageText("Admin:more05"), "Sorry, you need 55 @ to invite this friend.");
    EXPECT_EQ(MessageHelper::getMessageText("Admin:intro04"),
              "Renekton has been feeling down for a few days due to a toothache. I hope he'll get better soon.");
    // Row counts are read after a lookup, since a table is filled by its first lookup.
    EXPECT_EQ(ConfigDataTemplate<MessageTemplate>::mapdata.size(), 21u);

    // A key without a row: empty text, no row, and the tables as they were.
    EXPECT_EQ(MessageHelper::getMessageText("Admin:intro13"), "");
    // A lookup that inserted the missing key, as operator[] of a standard map does, would make
    // this 22.
    EXPECT_EQ(ConfigDataTemplate<MessageTemplate>::mapdata.size(), 21u);
    EXPECT_FALSE(isSoundKeyExist("Homepage:lion"));
    // Tem answers an unknown key with null, so code that dereferences its result directly depends
    // on the row being there.
    EXPECT_EQ(Sounds::Tem("Effect:rainbow"), nullptr);
    EXPECT_TRUE(isSoundKeyExist("Homepage:giraffe"));

    using Unlock = ConfigDataTemplate<UnlockTemplate>;
    const int animals[] = {3, 10, 20, 35, 55, 75, 100};
    // Keys count from 1 and the array from 0: i = 3 reads "animal04", whose value is 35.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Unlock::Tem("animal0" + std::to_string(i + 1))->value, animals[i]);
    EXPECT_EQ(Unlock::Tem("timeLevel_07")->value, 10);
    EXPECT_EQ(Unlock::Tem("scoreLevel_04")->value, 45);
    EXPECT_EQ(Unlock::mapdata.size(), 25u);

    using Settings = ConfigDataTemplate<CommonTemplate>;
    EXPECT_EQ(Settings::Tem("Google:THIS_APP_ID")->value.size(), 14u);
    // The stored text keeps its %s placeholder; the lookup fills nothing in.
    EXPECT_EQ(Settings::Tem("Google:EMAIL_SHARE")->value,
              "|Tumble Park!|Look at the best app for you!\n\nIt's the most fun Kids game.\n\n"
              "Here is a link to Tumble Park in the App Store: %s|");
    const std::string feedback = Settings::Tem("Google:EMAIL_FEEDBACK")->value;
    // Compares from the first '|' on, leaving out what precedes it. Without a '|', find returns
    // npos and substr throws std::out_of_range, which fails the test.
    EXPECT_EQ(feedback.substr(feedback.find('|')), "|Feedback about Tumble Park!(Android) V");
    EXPECT_EQ(Settings::mapdata.size(), 21u);
}

} // namespace
