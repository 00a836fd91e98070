#pragma once
// What the 2D text view asks of the editor shell, the property panel and the viewport. Each entry
// has a stand-in until the owning subsystem installs the real call. Main thread only.
#include <glm/glm.hpp>

#include <functional>
#include <string>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Text {

struct TextViewServices {
    // The overlay's information dialog (UIDlg.ActivatInfo) with one button.
    std::function<void(const std::string& title, const std::string& text, const std::string& button)> ShowInfo;
    // True when the prop's row in the property panel is showing (UIPropList.FindProp).
    std::function<bool(const Data::NData& prop)> HasVisibleRow;
    // The row's warning box (UIWarningBox.Activate2): text, height, type (0 info, 1 warning).
    std::function<void(const Data::NData& prop, const std::string& text, float height, int type)> ShowWarning;

    static TextViewServices& Get();
    static void Reset();
};

} // namespace Quorvel::Text
