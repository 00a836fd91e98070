/*
 * Switches an item list between its grid and its list, so that the active object, the item parent
 * and the scroll content all belong to the same layout.
 */
#include "ui/explorer/UIExplorerGroup.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace Quorvel::UI {

void UIExplorerGroup::SetLayout(ExplorerData::EGroupLayout layout, bool expand) {
    const bool grid = layout == ExplorerData::EGroupLayout::Grid;
    if (GridLayout) GridLayout->Owner()->SetActive(grid);
    if (ListLayout) ListLayout->Owner()->SetActive(!grid);
    Engine::UI::LayoutGroup* shown = grid ? static_cast<Engine::UI::LayoutGroup*>(GridLayout) : ListLayout;
    if (!shown) return;
    Group = shown;
    if (ScrollRect) ScrollRect->content = Engine::UI::RectOf(shown->Owner());
    if (grid && expand) {
        // A group 600 wide gets cells of 300; while the width is still 0 the cells keep the width
        // they have instead of collapsing.
        const float width = Engine::UI::RectOf(Owner())->Width();
        if (width > 0.0f) GridLayout->cellSize.x = width * 0.5f;
    }
}

} // namespace Quorvel::UI
