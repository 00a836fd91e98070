/*
 * Fills the add row with its localized caption, theme colours and fixed height, and keeps the
 * caller's callback for the click; with an empty callback a click does nothing.
 */
#include "ui/props/UIParamItemListAdd.h"

#include "core/Extension.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

void UIParamItemListAdd::Activate(const std::string& locString, std::function<void()> oc) {
    onClick_ = std::move(oc);
    key_ = locString;
    const UIStyle& style = UIStyle::Instance();
    if (Bkg) Bkg->color = style.Bkg(1);
    if (SBkg) SBkg->color = style.FrameColor2();
    if (Text) {
        Text->SetText(Extension::LocString(locString));
        Text->color = style.Front(0);
    }
    SetHeight(Height);
}

void UIParamItemListAdd::OnClick() {
    if (onClick_) onClick_();
}

} // namespace Quorvel::UI
