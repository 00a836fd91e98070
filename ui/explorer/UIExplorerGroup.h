#pragma once
// An explorer's item list with two layouts from its template: a two-column grid of tiles and a
// vertical list of rows. The shown one is the container's item parent and the scroll content.
#include "ui/kit/GroupContainer.h"
#include "ui/explorer/ExplorerData.h"

namespace Engine::UI {
class GridLayoutGroup;
class VerticalLayoutGroup;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIExplorerGroup : public GroupContainer {
public:
    Engine::UI::GridLayoutGroup* GridLayout = nullptr;
    Engine::UI::VerticalLayoutGroup* ListLayout = nullptr;

    // With `expand`, a grid's cells are half the group's width; their height stays the template's.
    void SetLayout(ExplorerData::EGroupLayout layout, bool expand);
};

} // namespace Quorvel::UI
