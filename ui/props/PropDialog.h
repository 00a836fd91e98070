#pragma once
// The overlay's one-button dialogs as the property panel uses them: texts are localisation keys
// and the button is "_ok". Nothing shows without an overlay (no scene).
#include <string>

namespace Quorvel::UI {

struct PropDialog {
    // A failure: warning icon.
    static void Error(const std::string& titleKey, const std::string& textKey);
    // A plain notice.
    static void Notice(const std::string& titleKey, const std::string& textKey);
};

} // namespace Quorvel::UI
