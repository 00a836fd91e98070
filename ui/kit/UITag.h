#pragma once
// A horizontal bar of text tabs that reports the chosen tab; one tag needs no bar, so its tab is
// hidden but still reported once.
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/GroupContainer.h"

#include <functional>
#include <string>
#include <vector>

namespace Quorvel::UI {

class UITag : public GroupItem {
public:
    static constexpr const char* Template = "Prefab/UI/Tag";
    using SelectedCB = std::function<void(const std::string&)>;

    Engine::UI::Label* Text = nullptr;
    Engine::UI::Image* Bkg = nullptr;

    void Activate(const std::string& tag, SelectedCB onSelected);
    void Select(bool flag) override;
    const std::string& Tag() const { return tag_; }

    void OnCreated() override;
    void OnRelease() override { onSelected_ = nullptr; }

private:
    std::string tag_;
    SelectedCB onSelected_;
};

class UITagContainer : public GroupContainer {
public:
    Engine::UI::RectTransform* PreviewRect = nullptr;

    void Activate(const std::vector<std::string>& tags, UITag::SelectedCB onSelected, const std::string& lastTag,
                  bool recenter = true);
    const std::vector<std::string>& Tags() const { return tags_; }

    void OnCreated() override;

private:
    std::vector<std::string> tags_;
    std::string lastTag_;
};

} // namespace Quorvel::UI
