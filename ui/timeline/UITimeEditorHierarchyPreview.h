#pragma once
// While a clip of a group (or a single layer) is dragged or trimmed, this overlay floats above
// the pointer and shows the edited layer among its siblings in its own parent, live.
#include "ui/kit/GroupContainer.h"

#include <memory>

namespace Engine::UI {
class Label;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UITimeEditorHierarchyPreview : public GroupContainer {
public:
    static constexpr float RowHeight = 30.0f;
    Engine::UI::Label* Name = nullptr;

    // Made hidden under `overlay` (the overlay canvas), by the clip editor that shows it.
    static UITimeEditorHierarchyPreview* Create(Engine::SceneObject* overlay);

    void Activate(const std::shared_ptr<Logic::Node>& node);
    void RefreshHorizontal();
    void Deactivate();
    // Shown a tenth of the screen height above the pointer, at the left edge.
    void ShowAt(float pointerY);

private:
    std::weak_ptr<Logic::Node> node_;
};

} // namespace Quorvel::UI
