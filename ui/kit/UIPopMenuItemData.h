#pragma once
// One entry of a context menu or bottom sheet: a plain entry with an action (and maybe a
// sub-menu), a check option (getter and setter), or an adjustment entry (a value and the action
// that applies it). Texts are shown as given (callers localise them).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::UI {

struct UIPopMenuItemData {
    std::string Text;
    std::string Icon; // a name under "SVG/" ("" for none)
    std::function<void()> CB;
    std::shared_ptr<std::vector<UIPopMenuItemData>> SubMenu;
    std::function<bool()> Getter;
    std::function<void()> Setter;
    bool IsOption = false;
    bool Disabled = false;
    std::function<void(float)> AdjustCB;
    float AdjustP0 = 0;

    UIPopMenuItemData(std::string text, std::string icon, std::function<void()> action)
        : Text(std::move(text)), Icon(std::move(icon)), CB(std::move(action)) {}
    UIPopMenuItemData(std::string text, std::function<bool()> getter, std::function<void()> setter)
        : Text(std::move(text)), Getter(std::move(getter)), Setter(std::move(setter)), IsOption(true) {}
    UIPopMenuItemData(std::string text, std::function<void(float)> adjust, float p0)
        : Text(std::move(text)), AdjustCB(std::move(adjust)), AdjustP0(p0) {}
};

using UIPopMenuList = std::vector<UIPopMenuItemData>;

} // namespace Quorvel::UI
