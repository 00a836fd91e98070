/*
 * Fills an icon and text row and settles its height, measuring the wrapped text when the caller
 * fixes none.
 */
#include "ui/props/UIParamWarningRow.h"

#include "ui/shell/UIStyle.h"

#include <algorithm>

namespace Quorvel::UI {

void UIParamWarningRow::Activate(const std::string& text, EType type, float height) {
    type_ = type;
    const UIStyle& style = UIStyle::Instance();
    if (Bkg) Bkg->color = style.Bkg(1);
    if (Icon) {
        Icon->SetIcon(type == EType::Warning ? "SVG/warning" : "SVG/info");
        Icon->color = type == EType::Warning ? style.PaletteColor(7) : style.Front(0);
    }
    if (Text) {
        Text->SetText(text);
        Text->color = style.Front(1);
    }
    height_ = height;
    if (height_ <= 0) {
        // A row 400 wide wraps at 310; text 50 high gives 74, while text 30 high gives 54, raised
        // to 60.
        const float width = std::max(100.0f, Rect()->Width() - 90.0f);
        height_ = std::max(60.0f, (Text ? Text->MeasureText(width).y : 0.0f) + 24.0f);
    }
    SetHeight(height_);
}

} // namespace Quorvel::UI
