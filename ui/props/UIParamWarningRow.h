#pragma once
// The warning row of the property panel: an information row among a prop's parameter rows, an
// icon (yellow for a warning) and a text.
// Its height follows the text unless the caller fixes it.
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/props/UIParamItem.h"

#include <string>

namespace Quorvel::UI {

class UIParamWarningRow : public UIParamItem {
public:
    enum class EType { Info = 0, Warning = 1 };

    Engine::UI::Label* Text = nullptr;
    Engine::UI::Image* Icon = nullptr;

    // `height` <= 0: as high as the wrapped text needs.
    void Activate(const std::string& text, EType type, float height = -1);
    float GetHeight() override { return height_; }
    void Highlight(bool, bool, float, float, EHighlight) override {}
    EType Type() const { return type_; }

private:
    float height_ = 60;
    EType type_ = EType::Info;
};

} // namespace Quorvel::UI
