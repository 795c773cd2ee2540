#pragma once
// Common: static members shared by every scene. The process-wide sound
// controller, through which every scene plays its sounds by key, and the
// preloading of the sound groups all scenes share; the scene names by number;
// the banner and interstitial calls of the scene base and the title; the
// values of the common settings table and the few links of this build that
// the table does not hold.

#include <string>

#include "engine/base/Math.h"
#include "shell/core/GameNumber.h"
#include "shell/core/KVAudioControllerT.h"
#include "shell/core/SoundTemplate.h"

class Common {
public:
    Common() = delete;

    // The banner type letter of every banner of this program.
    static constexpr char kBannerType = '5';
    // Links of this build: the store listing of the maker's apps, the maker's
    // social-network page, its page for parents, and the application the share
    // action hands photos to.
    static constexpr const char* kMakerStoreLink = "market://search?q=pub:Vantor";
    static constexpr const char* kMakerSocialPage = "https://social.example/vantor";
    static constexpr const char* kParentsPage = "https://vantor.example/parents";
    static constexpr const char* kShareApplication = "com.example.social";

    // Built at library load and never destroyed, so it outlives the scheduler and
    // everything that may still play a sound while the process ends.
    static KVAudioControllerT<SoundTemplate>& sound;

    // Preloads the groups "Common", "Effect", "P031", "P032", "P047", "Lion",
    // "Peacock", "Bear", "Dolphi", "Squirrel", "Elephant", "Giraffe",
    // "Crocodile", "Bird" into Common::sound, in this order.
    static void loadCommonEffect();

    // "P" and the number in three digits: 1 gives "P001", 16 "P016".
    static std::string getGameName(int number);
    // The integer value of the text after the first character ("P005" gives 5;
    // 0 when no digits follow).
    static int getGameNumber(const std::string& name);

    // The value of the common table's row "Google:" + name; "" with a log line
    // when the table has no such row.
    static std::string getConfigValue(const std::string& name);

    // The banner at the bottom edge: unit "Google:GOOGLE_ADS_ID", type '5',
    // x -2, y -2, no size, alignment 0, no offset.
    static void showAds();
    // The banner's size in design units.
    static ze::Size getAdsSize();
    // An interstitial at the location on every call (every n-th 1).
    static void showChartBoost(bool force, bool forceAgain, int location);
    // The title scene's play button offer.
    static void showChartBoostOnPlayButton();
};
