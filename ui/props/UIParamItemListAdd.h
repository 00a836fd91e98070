#pragma once
// A one-button row that adds an entry to a dynamic list (or a new shape to a shape layer).
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/props/UIParamItem.h"

#include <functional>
#include <string>

namespace Quorvel::UI {

class UIParamItemListAdd : public UIParamItem {
public:
    static constexpr float Height = 60;

    Engine::UI::Image* SBkg = nullptr;
    Engine::UI::Label* Text = nullptr;

    void Activate(const std::string& locString, std::function<void()> oc);
    void OnClick();
    float GetHeight() override { return Height; }
    void Highlight(bool, bool, float, float, EHighlight) override {}
    const std::string& Key() const { return key_; }

private:
    std::function<void()> onClick_;
    std::string key_;
};

} // namespace Quorvel::UI
