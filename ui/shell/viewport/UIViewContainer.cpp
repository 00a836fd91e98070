#include "ui/shell/viewport/UIViewContainer.h"

#include "core/App.h"
#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "ops/OPManager.h"
#include "ui/shell/canvas/ShellWidgets.h"
#include "ui/shell/viewport/UIViewport.h"
#include "ui/shell/viewport/UIZoom.h"

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;
using Engine::Log;

UIViewContainer* UIViewContainer::Create(SceneObject* parent) {
    SceneObject* region = CreateUiObject("View", parent);
    auto* view = region->AddComponent<UIViewContainer>();
    view->Bkg = ShellWidgets::Panel(region, "Bkg", ShellColors::Bkg());
    SceneObject* vp = CreateUiObject("Viewport", region);
    RectOf(vp)->StretchToParent(glm::vec2(8.0f), glm::vec2(-8.0f));
    view->Viewport = vp->AddComponent<UIViewport>();
    view->Viewport->Build();
    view->Zoom = region->AddComponent<UIZoom>();
    view->Zoom->Build(region, view->Viewport);
    return view;
}

void UIViewContainer::UpdateCurHeight() { CurHeight = RectOf(Owner())->Height(); }

void UIViewContainer::RefreshTool(float) {
    if (!App::Context || !App::Context->Node) return;
    if (Bkg) Bkg->color = ShellColors::Bkg();
    QV_PENDING("UIViewTool.Refresh of the on-canvas tools");
}

void UIViewContainer::DeactivateTool() { QV_PENDING("UIViewTool.Deactivate of the on-canvas tools"); }

void UIViewContainer::Undo() { App::OPMgr().Undo(); }
void UIViewContainer::Redo() { App::OPMgr().Redo(); }

} // namespace Quorvel::UI
