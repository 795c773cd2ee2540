/*
 * Holds the dialog texts as a constant array and copies them into the shared message table on
 * demand. InitData first asks the table whether a build is due, then turns each array row into a
 * heap-allocated MessageTemplate and hands it over. The array is private to this unit, so other
 * code reaches the texts only through the table.
 */
#include "shell/core/MessageTemplate.h"

#include "shell/core/ConfigDataTemplate.h"

namespace {

// Neither pointer may be null, because InitData builds a std::string from each.
struct Message {
    const char* key;
    const char* text;
};

// Long texts are split into adjacent literals that the compiler joins, so the space before a
// closing quote keeps two words apart. The amounts in Admin:more01 to Admin:more07 are written out
// here and equal animal01 to animal07 in UnlockTemplate.cpp, so a changed threshold needs its text
// changed too.
const Message kRows[] = {
    {"Admin:intro01", "Hey, the concert's beginning. Let's go sing along with the Vantor Band, okay?"},
    {"Admin:intro02", "Miss Greta, our super star, has a cover shoot for the latest issue of Vantor Magazine today. "
                      "Please help her get dressed."},
    {"Admin:intro03", "Cecil is really excited to have dinner with his girlfriend tonight. But before he does, he "
                      "needs to get a new hairstyle so he can look his best. Can you help him?"},
    {"Admin:intro04", "Renekton has been feeling down for a few days due to a toothache. I hope he'll get better "
                      "soon."},
    {"Admin:intro05", "Allie loves to show everyone her unique skills every time she performs. Do you think she'll "
                      "surprise you today?"},
    {"Admin:intro06", "The Collins live a carefree life here. Sometimes they like to play hide and seek."},
    {"Admin:intro07", "Nash likes to try on all different sorts of clothes and poses when taking selfies, which is "
                      "his favorite thing to do."},
    {"Admin:intro08", "Whenever he's hungry, Barney likes to come to the river and find something to eat. Let's "
                      "guess what he will catch today."},
    {"Admin:intro09", "Oh, autumn is almost here. It's a good time for Matthew to collect all the fruit he needs "
                      "for winter."},
    {"Admin:intro10", "Coy is the most diligent member of Vantor Circus. He keeps practicing his part in the show "
                      "every day!"},
    {"Admin:intro11", "Besides feeding and cleaning, daily maintenance is also a great part of our work at the zoo. "
                      "You do want our friends to be happy, right?"},
    {"Admin:intro12", "Oh no, there is so much garbage here! Can you sort it all into the right bins?"},
    {"Admin:lose", "Sorry, please try harder to get @."},
    {"Admin:more01", "Sorry, you need 3 @ to invite this friend."},
    {"Admin:more02", "Sorry, you need 10 @ to invite this friend."},
    {"Admin:more03", "Sorry, you need 20 @ to invite this friend."},
    {"Admin:more04", "Sorry, you need 35 @ to invite this friend."},
    {"Admin:more05", "Sorry, you need 55 @ to invite this friend."},
    {"Admin:more06", "Sorry, you need 75 @ to invite this friend."},
    {"Admin:more07", "Sorry, you need 100 @ to invite this friend."},
    {"Admin:return", "Are you sure you want to leave?"},
};

} // namespace

void MessageTemplate::InitData() {
    using Table = ConfigDataTemplate<MessageTemplate>;
    if (!Table::beginBuild()) return;
    // The braces fill the fields by position. Both are strings, so a swapped order would still
    // compile and file each row under its text.
    for (const Message& m : kRows) Table::add(std::make_unique<MessageTemplate>(MessageTemplate{m.key, m.text}));
}
