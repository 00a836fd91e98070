#pragma once
// The editor's node-strip region: the strip plus the expand button that opens the clip editor
// under it and keeps the clip editor in step with the selection and the time bar.
#include "ui/timeline/layers/UINodeContainer.h"

namespace Engine::UI {
class Image;
}

namespace Quorvel::UI {

class UIPropNodeContainer : public UINodeContainer {
public:
    bool Expanded = false;
    Engine::UI::Image* ExpandIcon = nullptr;
    Engine::UI::Image* ExpandRect = nullptr;

    // The strip starts `leftInset` from the region's left edge (room for the region's own buttons).
    static UIPropNodeContainer* Create(Engine::SceneObject* region, float leftInset = 0.0f);

    void OnExpand();
    void Expand(bool flag);
    void ResetTimeEditor(const NodePtr& node);
    void SyncScroll();
    void Activate() override;
};

} // namespace Quorvel::UI
