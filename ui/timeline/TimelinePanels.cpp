/*
 * Connects the node strip, the time bar and the clip editor to the rest of the editor. Install
 * fills the hook tables with callbacks that look a panel up when called, so panels may be created
 * later and a missing one is passed over. Edits arrive through the Edited event and run
 * refreshAfterEdit, while selections come through SelectInPanels. The two build functions create
 * the panels and let the bar's scrolling drive the clip editor. JumpFrame and PlacePlayHead go
 * through the bar when it has a node and otherwise work on the selected layer directly.
 */
#include "ui/timeline/TimelinePanels.h"

#include "ui/props/UIPropContainer.h"

#include "ui/hooks/EditorEvents.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "model/OpenProject.h"
#include "model/ProjectConfig.h"
#include "model/playback/FetchManager.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/MediaLayerServices.h"
#include "model/playback/PlaybackServices.h"
#include "ops/EditorHooks.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "ui/timeline/UITimeEditorItem.h"
#include "ui/timeline/UIPreviewStatus.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "ui/timeline/layers/UIPropNodeContainer.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;
using NodePtr = std::shared_ptr<Logic::Node>;

namespace {
// Null when there is no container or it is of another type, so callers test the result.
UIPropNodeContainer* strip() { return dynamic_cast<UIPropNodeContainer*>(UINodeContainer::Instance()); }

// Brings the panels up to date after an edit. The strip goes first, because the box to select may
// not exist until SyncWithTree has run; the bar follows, and the clip editor comes last since it
// takes its scroll position from the bar.
void refreshAfterEdit(const std::shared_ptr<Context>& context, bool resetSelectTimeNode) {
    UIPropNodeContainer* s = strip();
    if (s && s->SyncWithTree() && context && context->Node)
        if (UIPropNode* box = s->FindByNode(context->Node.get())) box->OPSelect(true);
    // An edit may rename a layer or change a text layer's text, which its box shows.
    if (s) s->RefreshAllNames();
    UITimeBar* bar = UITimeBar::Instance();
    // The bar re-reads the node's range and rows; the fetch node is left alone (playback goes on).
    if (bar && context && context->Node) bar->Activate(context->Node);
    UITimeEditor* editor = UITimeEditor::Instance();
    // A busy editor just gets its rows re-placed and is not activated again under the running
    // action.
    if (editor && editor->Busy()) {
        editor->RefreshHorizontal();
    } else if (editor && s && s->Expanded && context && context->Node) {
        editor->Activate(context->Node, context, resetSelectTimeNode);
        editor->SyncScrollWithTimebar();
        // Activating shows the context's node, so a sub node other than the editor's own is handed
        // to the header afterwards.
        if (const auto sub = context->SubNode(); sub && sub != editor->Node && editor->Header)
            editor->Header->Activate(editor, sub, true);
    } else if (s && !s->Expanded && context && context->TimeEditorOpened) {
        s->OnExpand(); // the edit was made in the clip editor: it opens again
    }
}
} // namespace

void TimelinePanels::Install() {
    UITimeEditorItem::RegisterTemplate();
    UIPropNode::RegisterTemplate();
    auto& hooks = Ops::EditorHooks::Get();
    hooks.RebuildNodeStrip = [] {
        if (UIPropNodeContainer* s = strip()) s->Activate();
    };
    hooks.ReorderBoxes = [](const NodePtr& n) {
        if (UIPropNodeContainer* s = strip()) s->OPReorder(n);
    };
    // Moves a layer's box among its siblings. The holder is refreshed too when it is itself a
    // layer box; for other holders the cast gives null and that step is skipped.
    hooks.SetBoxSiblingIndex = [](const NodePtr& n, int index) {
        UIPropNodeContainer* s = strip();
        UIPropNode* box = s ? s->FindByNode(n.get()) : nullptr;
        if (!box) return;
        RectOf(box->Owner())->SetSiblingIndex(index);
        if (auto* up = dynamic_cast<UIPropNode*>(box->Holder())) up->RefreshSize();
    };
    hooks.RefreshSubIcon = [](const NodePtr& n) {
        UIPropNodeContainer* s = strip();
        if (UIPropNode* box = s ? s->FindByNode(n.get()) : nullptr) box->RefreshSubIcon();
    };
    hooks.ConfirmDeleteNode = [](const NodePtr& n) {
        UIPropNodeContainer* s = strip();
        // Without a strip there is nobody to object, so the deletion goes ahead.
        return s ? s->OPDeleteNode(n) : true;
    };
    // The node strip answers a selection first: a layer it has no box for is refused, then its box,
    // the time bar and the clip editor show it before the other panels do.
    hooks.SelectInPanels = [](const NodePtr& node, bool undo) {
        UIPropNodeContainer* s = strip();
        UIPropNode* box = s ? s->FindByNode(node.get()) : nullptr;
        // A layer just made by an edit selects itself before the editor's refresh: its box comes first.
        if (!box && s && s->SyncWithTree()) box = s->FindByNode(node.get());
        // Refusal needs a strip that is bound to a node. With no strip, or one not yet bound, the
        // selection carries on to the bar and the event. Returning here leaves the bar, the clip
        // editor and the listeners untouched.
        if (s && s->MyNode && s->MyNode->Node && !box) return false;
        if (box) box->OPSelect(undo);
        if (UITimeBar* bar = UITimeBar::Instance()) bar->Activate(node);
        if (s) s->ResetTimeEditor(node);
        // Listeners run last, so they find the strip, bar and clip editor already showing the
        // node.
        EditorEvents::Get().Selected.Invoke(node, undo);
        return true;
    };
    static int edited = 0;
    EditorEvents::Follow(EditorEvents::Get().Edited, edited, refreshAfterEdit);
    auto& playback = Logic::PlaybackServices::Get();
    // The three panels are tested separately, so one that is missing does not keep the others from
    // moving their indicators. The clip editor is also skipped while it is hidden.
    playback.ShowPlayIndicator = [](bool active, float p) {
        if (UITimeBar* bar = UITimeBar::Instance()) bar->ShowPlayIndicator(active, p);
        if (UITimeEditor* editor = UITimeEditor::Instance(); editor && editor->Owner()->ActiveInHierarchy())
            editor->ShowPlayIndicator(active, p);
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->ShowPlayIndicatorPos(active, p);
    };
    playback.SetIndicatorPos = [](float p, bool center) {
        if (UITimeBar* bar = UITimeBar::Instance()) bar->SetIndicatorPos(p, center);
    };
    playback.RefreshStatusStrip = [] {
        if (UITimeBar* bar = UITimeBar::Instance()) bar->Status->Refresh();
    };
    // A frame-rate change re-reads the selected node's range; the preview mode re-binds the root.
    Config::Hooks().ResetTimeBarForSelection = [] {
        const auto ctx = OpenProject::Current().Context;
        if (UITimeBar* bar = UITimeBar::Instance(); bar && ctx && ctx->Node) bar->ResetTimeLine(ctx->Node);
    };
    Config::Hooks().ActivateTimeBarForRoot = [] {
        if (UITimeBar* bar = UITimeBar::Instance(); bar && OpenProject::Current().Root)
            bar->Activate(OpenProject::Current().Root);
    };
    // A speed-ramp edit re-places the clip rows and rebinds the bar to the layer's parent.
    auto& media = Logic::MediaLayerServices::Get();
    media.RefreshHorizontal = [] {
        if (UITimeEditor* editor = UITimeEditor::Instance(); editor && editor->Owner()->ActiveInHierarchy())
            editor->RefreshHorizontal();
    };
    media.ResetTimeLine = [](Logic::Node* parent) {
        UITimeBar* bar = UITimeBar::Instance();
        if (bar && parent) bar->ResetTimeLine(parent->shared_from_this());
    };
}

// With the bar just the sign of delta counts, and 0 goes forward. The fallback below adds delta
// itself to the current frame.
void TimelinePanels::JumpFrame(int delta) {
    if (UITimeBar* bar = UITimeBar::Instance(); bar && bar->Node()) {
        if (delta < 0) bar->JumpToPrevFrame();
        else bar->JumpToNextFrame();
        return;
    }
    const auto& open = OpenProject::Current();
    if (!open.Context || !open.FetchMgr) return;
    auto node = open.Context->Node;
    if (!node) return;
    const float fps = ProjectConfig::Instance().FPS();
    // Rejects zero, negative and NaN rates before the division below.
    if (!(fps > 0.0f)) return;
    const int total = open.FetchMgr->GetTotalFrame(node);
    // In a layer of 100 frames, a step on from frame 99 stays at 99. The inner maximum keeps the
    // upper bound from dropping below 0 when there are no frames.
    const int target = std::clamp(node->GetCurFrame() + delta, 0, std::max(0, total - 1));
    node->LocalTime = static_cast<float>(target) / fps;
    // The seek comes after LocalTime is set, as it is given the node and not the target frame.
    open.FetchMgr->DoSeekImmediately(node);
}

void TimelinePanels::PlacePlayHead(float p, bool centerOn) {
    if (UITimeBar* bar = UITimeBar::Instance(); bar && bar->Node()) {
        bar->SetIndicatorPos(p, centerOn);
        return;
    }
    const auto& ctx = OpenProject::Current().Context;
    // There is no axis to scroll on this path, so centerOn has no effect.
    if (ctx && ctx->Node) ctx->Node->SetLocalTimeP(p);
}

void TimelinePanels::EnableTimeBarEdgeScroll(std::optional<UiRect> rect) {
    if (UITimeBar* bar = UITimeBar::Instance()) bar->EnableCheckMove(rect);
}

void TimelinePanels::RefreshNodeStripIcons() {
    if (UIPropNodeContainer* s = strip()) s->RefershAllIcons();
}

void TimelinePanels::OnProjectOpened() {
    UIPropNodeContainer* s = strip();
    if (!s) return;
    s->Activate();
    const auto root = OpenProject::Current().Root;
    // The strip is activated before this, so it already holds the project's tree when the clip
    // editor opens. The Expanded test avoids calling OnExpand on a strip that is open.
    if (Env::IsPC() && root && !root->Children().empty() && !s->Expanded) s->OnExpand();
}

void TimelinePanels::BuildNodeStrip(Engine::SceneObject* region, float leftInset) {
    UIPropNodeContainer::Create(region, leftInset);
}

void TimelinePanels::BuildTimePanels(Engine::SceneObject* pane, Engine::SceneObject*& timeBar,
                                     Engine::SceneObject*& clipEditor) {
    UITimeBar* bar = UITimeBar::Create(pane);
    RectOf(bar->Owner())->SetSizeDelta(glm::vec2(0.0f, UITimeBar::Height));
    UITimeEditor* editor = UITimeEditor::Create(pane);
    // The callback holds the editor by plain pointer, so the editor must outlive any scrolling of
    // the bar. A hidden editor is skipped; refreshAfterEdit syncs the scroll itself after
    // activating it.
    bar->OnScrolled = [editor] {
        if (editor->Owner()->ActiveSelf()) editor->SyncScrollWithTimebar();
    };
    timeBar = bar->Owner();
    clipEditor = editor->Owner();
}

} // namespace Quorvel::UI
