#pragma once
// What the editor's shared calls hand to the MINI screen while it is the UI state: a parameter
// set with a UI refresh, and the panels' reset after an undo, a redo or a panel's own change.
// The MINI screen installs them; until then they do nothing.
#include <functional>

namespace Quorvel::Data {
class BaseParam;
struct ParamSetResult;
} // namespace Quorvel::Data

namespace Quorvel::MINI {

struct MINIHooks {
    std::function<void(Data::BaseParam&, const Data::ParamSetResult&)> OnSetParam;
    std::function<void()> ResetUI;
    // Redraws the project at its current time and refreshes the canvas tools.
    std::function<void()> Redraw;
    static MINIHooks& Get();
};

} // namespace Quorvel::MINI
