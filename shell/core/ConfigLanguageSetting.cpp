/*
 * Keeps one language code and its name in step, taking the code from the key-value store or,
 * failing that, from the device. The name is what drives the tables: setCurLanguage changes it
 * here, and each table notices the difference at its own next lookup. Nothing is pushed to the
 * tables from this code.
 */
#include "shell/core/ConfigLanguageSetting.h"

#include "engine/data/UserDefault.h"
#include "engine/runtime/Application.h"

namespace {

constexpr const char* kLanguageKey = "LanguageType";

// A function-local static is ready on the first call, even during static initialisation. Returning
// a reference lets instance() and release() assign the same pointer.
ConfigLanguageSetting*& slot() {
    static ConfigLanguageSetting* instance = nullptr;
    return instance;
}

// The engine's language as a table code; a language the tables do not name
// gets a code without a name.
int deviceLanguage() {
    // Without an application object the answer is English.
    const ze::Application* app = ze::Application::getInstance();
    switch (app ? app->getCurrentLanguage() : ze::LanguageType::English) {
    case ze::LanguageType::English: return ConfigLanguageSetting::kEnglish;
    case ze::LanguageType::Chinese: return ConfigLanguageSetting::kChinese;
    case ze::LanguageType::French: return ConfigLanguageSetting::kFrench;
    case ze::LanguageType::German: return ConfigLanguageSetting::kGerman;
    case ze::LanguageType::Spanish: return ConfigLanguageSetting::kSpanish;
    case ze::LanguageType::Other: break;
    }
    // 6 lies in the gap between kSpanish (5) and kRussian (7), so calcLanguageName turns it into
    // "Default".
    return 6;
}

} // namespace

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    ConfigLanguageSetting*& s = slot();
    if (!s) s = new ConfigLanguageSetting();
    return s;
}

void ConfigLanguageSetting::release() {
    delete slot();
    slot() = nullptr;
}

ConfigLanguageSetting::ConfigLanguageSetting() {
    // -1 serves as default and as marker, so a stored -1 also asks the device.
    const int stored = ze::UserDefault::getInstance()->getIntegerForKey(kLanguageKey, -1);
    // The device's language is kept in memory but not stored, so the next launch asks again.
    keep(stored == -1 ? deviceLanguage() : stored);
}

void ConfigLanguageSetting::setCurLanguage(int code) {
    ze::UserDefault* store = ze::UserDefault::getInstance();
    store->setIntegerForKey(kLanguageKey, code);
    store->flush();
    keep(code);
}

// Code and name change together here; setting one alone would leave the tables built for the wrong
// language.
void ConfigLanguageSetting::keep(int code) {
    code_ = code;
    name_ = calcLanguageName(code);
}

std::string ConfigLanguageSetting::calcLanguageName(int code) {
    switch (code) {
    case kEnglish: return "English";
    case kChinese: return "Chinese";
    case kFrench: return "French";
    case kItalian: return "Italian";
    case kGerman: return "German";
    case kSpanish: return "Spanish";
    case kRussian: return "Russian";
    case kKorean: return "Korean";
    case kJapanese: return "Japanese";
    case kHungarian: return "Hungarian";
    case kPortuguese: return "Portuguese";
    case kArabic: return "Arabic";
    // Codes without a name share this one, so a switch from 6 to 13 does not rebuild the tables.
    default: return "Default";
    }
}
