#pragma once
// One row of a context menu or bottom sheet, filled from a UIPopMenuItemData.
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/GroupItem.h"
#include "ui/kit/UIPopMenuItemData.h"

#include <optional>
#include <vector>

namespace Quorvel::UI {

class UIPopMenuItem : public GroupItem {
public:
    using CloseCB = std::function<void()>;
    using ResetCB = std::function<void(const UIPopMenuList&)>;
    static constexpr const char* Template = "Prefab/UI/PopMenu/PopMenuItem";
    // The text's insets in the row: the icon on its left, the sub-menu arrow on its right.
    static constexpr float TextLeft = 58, TextRight = 44;

    Engine::UI::Image* Icon = nullptr;
    Engine::UI::Image* Line = nullptr;
    Engine::UI::Image* Expand = nullptr;
    Engine::UI::Label* Text = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;

    void Activate(const UIPopMenuItemData& data, bool showLine, CloseCB closeCB, ResetCB resetCB);
    void OnClick();
    const UIPopMenuItemData* Data() const { return data_ ? &*data_ : nullptr; }

    void OnCreated() override;
    void OnRelease() override;

private:
    std::optional<UIPopMenuItemData> data_;
    CloseCB closeCB_;
    ResetCB resetCB_;
};

} // namespace Quorvel::UI
