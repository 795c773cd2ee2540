#pragma once
// GameNumber: the number of every scene but the splash and the loading scene.
// The scene registry (PLoader) keys its records by it; the loading scene, the
// scene base, the zoo map, the title and the debug menu pass it around;
// GameManager keeps such numbers as plain integers.

enum GameNumber {
    GAME_P001 = 1,            // bird choice; hands over to the bird rap
    GAME_P002 = 2,            // peacock make-over
    GAME_P003 = 3,            // lion hair-cut
    GAME_P004 = 4,            // crocodile teeth cleaning
    GAME_P005 = 5,            // dolphin show
    GAME_P006 = 6,            // fish photographs
    GAME_P007 = 7,            // giraffe photographs
    GAME_P008 = 8,            // catching fish
    GAME_P009 = 9,            // squirrel cannon
    GAME_P010 = 10,           // elephant trampoline
    GAME_P011 = 11,           // zoo repair
    GAME_P012 = 12,           // litter sorting
    GAME_P013 = 13,           // band concert
    GAME_WELCOME = 14,        // the title scene
    GAME_MAIN_SCENE = 15,     // the zoo map
    GAME_P001_RECORDER = 16,  // the bird rap with the recorded voice
};
