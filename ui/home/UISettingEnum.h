#pragma once
// A settings row that shows the current option of a choice and opens an option browser on tap.
#include "ui/kit/Widget.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine::UI {
class Graphic;
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIExplorer;

class UISettingEnum : public Widget {
public:
    using Setter = std::function<void(const std::string& option)>;
    using Getter = std::function<std::string()>;

    Engine::UI::Image* Bkg = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;
    Engine::UI::Label* Text = nullptr;
    // Where the option browser opens (the home canvas).
    Engine::SceneObject* BrowserParent = nullptr;

    void Activate(const std::string& title, std::vector<std::string> enums, Setter setter, Getter getter,
                  Setter handler);
    void Refresh();
    void OnClickText();
    void OnClickTheme(const std::string& path);
    UIExplorer* Browser() const { return curExp_; }

private:
    Setter setter_, handler_;
    Getter getter_;
    UIExplorer* curExp_ = nullptr;
    std::vector<std::string> enums_;
    std::string title_;
};

} // namespace Quorvel::UI
