#pragma once
// The privacy agreement asked for before anything else: shown at every start of the program
// until the user agrees, over every other screen. Agreeing hides it and stores 1 under
// "HaveReadPrivacyPolicy"; disagreeing stores 0 and hides its centre, leaving a line that the
// program needs the agreement, with buttons to read it again or to quit.
#include "ui/kit/Widget.h"

namespace Quorvel::UI {

class UIReadPrivacy : public Widget {
public:
    static constexpr const char* Key = "HaveReadPrivacyPolicy";

    // Its own screen above every other canvas, hidden; made on first use.
    static UIReadPrivacy* Instance();
    static UIReadPrivacy* Existing();
    // The user agreed (at this start or an earlier one).
    static bool Accepted();
    // Shows the panel unless the user has agreed. Called once the program's screens exist.
    static void CheckAtStart();

    // The centre part: the agreement's text, its two pages and the two answers.
    Engine::SceneObject* CenterObj = nullptr;
    // Shown in the centre's place after a refusal.
    Engine::SceneObject* Refused = nullptr;

    void Activate();
    void OnOK();
    void OnReject();
    void OnReadAgain();
    void OnPrivacy();
    void OnTerms();
    bool IsShown() const;

    void OnDestroy() override;
};

} // namespace Quorvel::UI
