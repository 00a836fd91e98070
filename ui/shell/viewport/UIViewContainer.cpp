/*
 * Assembles the view region from a background, a viewport and the zoom gestures, and forwards undo
 * and redo to the main operation manager. The viewport is built before the zoom, which receives a
 * pointer to it.
 */
#include "ui/shell/viewport/UIViewContainer.h"
#include "model/OpenProject.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "ops/OPManager.h"
#include "ui/shell/canvas/ShellWidgets.h"
#include "ui/shell/viewport/UIViewport.h"
#include "ui/shell/viewport/UISelectionBox.h"
#include "ui/shell/viewport/UIZoom.h"

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::Log;
using Engine::SceneObject;

UIViewContainer* UIViewContainer::Create(SceneObject* parent) {
    SceneObject* region = CreateUiObject("View", parent);
    auto* view = region->AddComponent<UIViewContainer>();
    view->Bkg = ShellWidgets::Panel(region, "Bkg", ShellColors::Bkg());
    SceneObject* vp = CreateUiObject("Viewport", region);
    // The margin is 8 on each side, so a region of 800 by 600 holds a viewport of 784 by 584.
    RectOf(vp)->StretchToParent(glm::vec2(8.0f), glm::vec2(-8.0f));
    view->Viewport = vp->AddComponent<UIViewport>();
    view->Viewport->Build();
    // The zoom sits on the region, not on the viewport, so its hit area includes that margin.
    view->Zoom = region->AddComponent<UIZoom>();
    view->Zoom->Build(region, view->Viewport);
    // The view region is rebuilt with every region: the selection line starts afresh with it.
    if (UISelectionBox* box = UISelectionBox::Existing()) box->ResetLine();
    return view;
}

// CurHeight is a stored copy: 0 until the first call, and stale after a resize until the next one.
void UIViewContainer::UpdateCurHeight() { CurHeight = RectOf(Owner())->Height(); }

void UIViewContainer::RefreshTool(float) {
    // The context is tested before its node because it is dereferenced to reach it.
    if (!Quorvel::OpenProject::Current().Context || !Quorvel::OpenProject::Current().Context->Node) return;
    if (Bkg) Bkg->color = ShellColors::Bkg();
    QV_PENDING("UIViewTool.Refresh of the on-canvas tools");
}

void UIViewContainer::DeactivateTool() { QV_PENDING("UIViewTool.Deactivate of the on-canvas tools"); }

void UIViewContainer::Undo() { Quorvel::Ops::OPManager::Main().Undo(); }
void UIViewContainer::Redo() { Quorvel::Ops::OPManager::Main().Redo(); }

} // namespace Quorvel::UI
