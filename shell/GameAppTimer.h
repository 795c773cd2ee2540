#pragma once
// GameAppTimer: the target of the application's two session timers on the
// engine scheduler. The start timer fires once 2 s after the launch: it
// refreshes the more-games data, runs the rating reminder, prepares the
// interstitial and offers the start-up interstitial with the skip flag, so
// none is shown. After a return from the background that counted (30 s or
// more away) the resume timer fires once 2 s later and refreshes the
// more-games data and runs the rating reminder. GameApp holds it. Render thread.

#include "engine/base/Ref.h"

class GameAppTimer : public ze::Ref {
public:
    static constexpr float kDelay = 2.0f;

    // onSessionStartTimer once, 2 s from now.
    void sessionStart();
    // onSessionResumeTimer once, 2 s from now.
    void sessionResume();
    void onSessionStartTimer(float dt);
    void onSessionResumeTimer(float dt);

    GameAppTimer() = default;
    ~GameAppTimer() override;
};
