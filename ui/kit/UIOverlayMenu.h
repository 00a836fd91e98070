#pragma once
// The bottom sheet of the overlay canvas: rows of UIPopMenuItemData that slide up from the bottom
// edge; closing tells the caller at once and slides the sheet out.
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "ui/kit/GroupContainer.h"
#include "ui/kit/UIPopMenuItemData.h"

namespace Quorvel::UI {

class UIOverlayMenu : public GroupContainer {
public:
    Engine::UI::Image* Bkg = nullptr;

    void Activate(const UIPopMenuList& datas, std::function<void()> closeCB);
    void Deactivate();
    bool Shown() const;
    float SheetHeight() const { return height_; }

    void OnCreated() override;

private:
    std::function<void()> closeCB_;
    float height_ = 0;
    Engine::Tween::Ptr tween_;
};

} // namespace Quorvel::UI
