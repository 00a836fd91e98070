#pragma once
// The base of a row that holds rows of its own under a title bar (the list row and the path
// block): while expanded its inner rows stack in `Group`, and every refresh the panel sends a row
// goes on to each of them. The row is as tall as its title bar plus, expanded, its inner list.
#include "engine/ui/Image.h"
#include "ui/props/UIParamItem.h"

#include <vector>

namespace Quorvel::UI {

class UIParamItemNested : public UIParamItem, public UIListInterface {
public:
    Engine::SceneObject* Header = nullptr;
    Engine::SceneObject* Group = nullptr;
    Engine::UI::Image* Icon = nullptr;
    std::vector<Engine::UI::Image*> Fronts;
    std::vector<UIParamItem*> uiParams_;

    float GetHeight() override;
    void Highlight(bool flag, bool recenter, float fade, float delay, EHighlight type) override;
    void UpdateIndicatorPos(float p) override;
    void ShowPlayIndicatorPos(bool active, float p) override;
    void SyncScroll(glm::vec2 normPos) override;
    void ResetKeyFrames() override;
    void RefreshKeyFrames() override;
    void SortKeyFrames() override;
    void RefreshText() override;
    void RefreshInPlace() override;

    // An inner row's height changed: this row takes its new height and its list lays out again.
    void Refresh() override;
    std::vector<UIParamItem*> ListParams() override { return uiParams_; }
    bool ListExpanded() override { return Expanded(); }

protected:
    // Sizes the title bar and the inner group for a row of parameter height `h`; the row follows
    // its inner list's height.
    void placeTitle(float h);
    // Shows or hides the inner rows (each keeps its own expansion), turns the arrow when
    // `turnIcon`, and tints the row by state.
    void expandInner(bool flag, bool turnIcon);
};

} // namespace Quorvel::UI
