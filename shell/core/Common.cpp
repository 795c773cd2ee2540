/*
 * Supplies the helpers that games share without an instance: sounds, names, settings and
 * advertising calls. Sounds are preloaded by group, the part before the colon in names such as
 * "Common:button". The advertising calls pass fixed arguments on to QXUtils, with the banner's id
 * read through the settings lookup.
 */
#include "shell/core/Common.h"

#include <cstdlib>

#include "framework/QXLog.h"
#include "framework/QXUtils.h"
#include "shell/core/CommonTemplate.h"
#include "shell/core/ConfigDataTemplate.h"

// The first reference is kept for the whole process.
KVAudioControllerT<SoundTemplate>& Common::sound = *new KVAudioControllerT<SoundTemplate>();

void Common::loadCommonEffect() {
    for (const char* group : {"Common", "Effect", "P031", "P032", "P047", "Lion", "Peacock", "Bear", "Dolphi",
                              "Squirrel", "Elephant", "Giraffe", "Crocodile", "Bird"})
        sound.preload(group);
}

std::string Common::getGameName(int number) { return QXUtils::stringAddInt("P", number, 3); }

// Undoes getGameName: 7 becomes "P007" and comes back as 7. The first character is skipped
// unchecked, and text without leading digits after it gives 0.
int Common::getGameNumber(const std::string& name) {
    if (name.size() < 2) return 0;
    return std::atoi(name.c_str() + 1);
}

std::string Common::getConfigValue(const std::string& name) {
    const std::string key = "Google:" + name;
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(key);
    // A missing row yields an empty string, which callers can't tell from an empty setting; only
    // the log shows the difference.
    if (!row) {
        qxLog("Common::getConfigValue", "no setting " + key);
        return std::string();
    }
    return row->value;
}

void Common::showAds() {
    QXUtils::showAds(getConfigValue("GOOGLE_ADS_ID"), kBannerType, -2, -2, 0, 0, 0, ze::Vec2(0, 0));
}

ze::Size Common::getAdsSize() { return QXUtils::getAdsSize(kBannerType); }

void Common::showChartBoost(bool force, bool forceAgain, int location) {
    QXUtils::showChartboost(1, force, forceAgain, location);
}

void Common::showChartBoostOnPlayButton() { QXUtils::showChartboostOnPlayButton(true, true, true, 1); }
