/*
 * Holds the settings as constant text pairs compiled into the program and copies them into the
 * shared lookup table. The lookups of ConfigDataTemplate call InitData before they search, so the
 * fill has to return at once while the table is current. The text does not depend on the language,
 * yet a change of language name still rebuilds the table, which replaces the row objects by equal
 * ones at new addresses.
 */
#include "shell/core/CommonTemplate.h"

#include "shell/core/ConfigDataTemplate.h"

namespace {

// Plain pointers to string literals; InitData copies both into std::string members, so the rows in
// the table own their text.
struct Setting {
    const char* key;
    const char* value;
};

// The identifiers, links and addresses are settings of this build.
const Setting kRows[] = {
    {"iOS:THIS_APP_ID", "TPIOS000000001"},
    {"iOS:THIS_APP_STORE_URL", "itms-apps://itunes.apple.com/app/id0000000001"},
    {"iOS:THIS_APP_STORE_URL_LONG", "https://itunes.apple.com/app/id0000000001"},
    {"iOS:GOOGLE_ADS_ID", "ca-app-pub-0000000000000001/0000000001"},
    {"iOS:GOOGLE_ADS_ID_INTERSTITIAL", "ca-app-pub-0000000000000001/0000000002"},
    {"iOS:EMAIL_FEEDBACK", "feedback@tumblepark.example|Feedback about Tumble Park!(iOS) V"},
    {"iOS:EMAIL_SHARE", "|Tumble Park!|Look at the best app for you!\n\nIt's the most fun Kids game.\n\n"
                        "Here is a link to Tumble Park in the App Store: %s|"},

    {"Amazon:THIS_APP_ID", "TPAMAZON000001"},
    {"Amazon:THIS_APP_STORE_URL", "amzn://apps/android?p=com.vantor.tumblepark"},
    {"Amazon:THIS_APP_STORE_URL_LONG", "https://www.amazon.com/gp/mas/dl/android?p=com.vantor.tumblepark"},
    {"Amazon:GOOGLE_ADS_ID", "ca-app-pub-0000000000000001/0000000003"},
    {"Amazon:GOOGLE_ADS_ID_INTERSTITIAL", "ca-app-pub-0000000000000001/0000000004"},
    {"Amazon:EMAIL_FEEDBACK", "feedback@tumblepark.example|Feedback about Tumble Park!(Android) V"},
    {"Amazon:EMAIL_SHARE", "|Tumble Park!|Look at the best app for you!\n\nIt's the most fun Kids game.\n\n"
                           "Here is a link to Tumble Park in the App Store: %s|"},

    {"Google:THIS_APP_ID", "TPGOOGLE000001"},
    {"Google:THIS_APP_STORE_URL", "market://details?id=com.vantor.tumblepark"},
    {"Google:THIS_APP_STORE_URL_LONG", "https://play.google.com/store/apps/details?id=com.vantor.tumblepark"},
    {"Google:GOOGLE_ADS_ID", "ca-app-pub-0000000000000001/0000000005"},
    {"Google:GOOGLE_ADS_ID_INTERSTITIAL", "ca-app-pub-0000000000000001/0000000006"},
    {"Google:EMAIL_FEEDBACK", "feedback@tumblepark.example|Feedback about Tumble Park!(Android) V"},
    {"Google:EMAIL_SHARE", "|Tumble Park!|Look at the best app for you!\n\nIt's the most fun Kids game.\n\n"
                           "Here is a link to Tumble Park in the App Store: %s|"},
};

} // namespace

// A pointer to a row obtained before a rebuild dangles after it, because beginBuild destroys the
// old rows.
void CommonTemplate::InitData() {
    using Table = ConfigDataTemplate<CommonTemplate>;
    // This test has to come before the first add: beginBuild also empties the map, and without
    // that the add calls would keep the old rows.
    if (!Table::beginBuild()) return;
    // The array order decides only between equal keys. Listings come in byte order, where capitals
    // precede small letters: "Amazon:", "Google:", then "iOS:".
    for (const Setting& s : kRows) Table::add(std::make_unique<CommonTemplate>(CommonTemplate{s.key, s.value}));
}
