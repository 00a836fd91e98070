#include "ui/tools/UIViewTool.h"

#include "ui/hooks/EditorEvents.h"

#include "core/Context.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "model/OpenProject.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIZoom.h"

namespace Quorvel::UI {

void UIViewTool::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    node_ = node;
    data_ = data;
    prop_ = prop;
}

bool UIViewTool::IsOn() const { return Owner()->ActiveSelf(); }

void UIViewTool::Show(bool flag) {
    if (Owner()->ActiveSelf() != flag) Owner()->SetActive(flag);
}

void UIViewTool::EnableSurface(bool flag) {
    auto* img = Owner()->GetComponent<Engine::UI::Image>();
    if (!img && flag) {
        img = Owner()->AddComponent<Engine::UI::Image>();
        img->color = glm::vec4(0.0f);
    }
    if (img) img->raycastTarget = flag;
}

bool UIViewTool::PassToPan(Engine::UI::PointerEventData& e, int phase) {
    if (e.button == Engine::UI::PointerButton::Left) return false;
    if (UIZoom* zoom = Region ? Region->Zoom : nullptr) {
        if (phase == 0) zoom->OnBeginDrag(e);
        else if (phase == 1) zoom->OnDrag(e);
        else zoom->OnEndDrag(e);
    }
    return true;
}

void UIViewTool::ResetPanels() { EditorEvents::RaiseEdited(OpenProject::Current().Context, true); }

bool UIViewTool::InMINI() {
    const auto& ctx = OpenProject::Current().Context;
    return ctx && ctx->IsMINI();
}

} // namespace Quorvel::UI
