#pragma once
// The editor root's answers to what its panels ask through EditorEvents: the status bar's
// subject, the tutorial tips, the regions placed again after a panel changed its height, the
// property panel's key strips following the time bar, the tool bar's time and bookmark button,
// and the line masks around full screen. Each answer is the root's of the moment (none without one).
namespace Quorvel::UI {

class PanelRequests {
public:
    // Connects the answers (again: an answer replaces the one connected before).
    static void Follow();
};

} // namespace Quorvel::UI
