#pragma once
// The current language of the configuration tables: a code and its name. The
// tables compare the name with the one they were built for and rebuild when it
// differs (ConfigDataTemplate); the application start sets English on every
// launch. The code is persisted as the integer "LanguageType".
//
// Render thread only.

#include <string>

class ConfigLanguageSetting {
public:
    // Language codes with a name; every other code is named "Default".
    enum Code {
        kEnglish = 0, kChinese = 1, kFrench = 2, kItalian = 3, kGerman = 4, kSpanish = 5,
        kRussian = 7, kKorean = 8, kJapanese = 9, kHungarian = 10, kPortuguese = 11, kArabic = 12,
    };

    // Created on first use: reads "LanguageType" (default -1); -1 stands for the
    // device's language as the engine's application reports it.
    static ConfigLanguageSetting* instance();
    // Deletes the singleton; the next instance() reads the store again.
    static void release();

    // Writes "LanguageType", flushes the store, keeps the code and its name.
    void setCurLanguage(int code);
    int getCurLanguage() const { return code_; }
    const std::string& getCurLanguageName() const { return name_; }

    static std::string calcLanguageName(int code);

private:
    ConfigLanguageSetting();
    void keep(int code);

    int code_ = kEnglish;
    std::string name_;
};
