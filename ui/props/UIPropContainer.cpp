/*
 * Runs the property panel of the selected layer and spreads time, scroll and key frame changes
 * over the views that show them. Activate either shows a notice for missing media or hands the
 * layer to the prop list, which updates its rows in place or builds them anew. The remaining calls
 * walk the rows of expanded props and pass on to the parameter editor, the time bar marks or the
 * clip editor where those apply. Positions are fractions of a layer's duration, so they are
 * converted when a view shows another layer than the playing one.
 */
#include "ui/props/UIPropContainer.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiPool.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "mini/MINIHooks.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/AnimParam.h"
#include "model/playback/FetchManager.h"
#include "media/QVUI.h"
#include "model/nodes/DataTimeLine.h"
#include "model/playback/PlaybackServices.h"
#include "ops/OPManager.h"
#include "ops/OPReplaceMedia.h"
#include "ui/curves/UIInfluencerEditor.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/props/ExportScreenHooks.h"
#include "ui/kit/UILoading.h"
#include "ui/timeline/UIKeyMarks.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/timeline/layers/UIPropNodeContainer.h"
#include "ui/kit/UIOverlay.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIParamItemAnim.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace Quorvel::UI {

namespace {
UIPropContainer* g_panel = nullptr;

// The media path of a layer whose file is missing or could not be read, or none.
std::optional<std::string> MissingMedia(const Logic::Node* node) {
    // A layer with no asset at all yields none, so it does not bring up the notice.
    auto broken = [](const auto& asset) -> std::optional<std::string> {
        if (asset && asset->LinkBroken) return asset->Path();
        return std::nullopt;
    };
    if (auto* image = dynamic_cast<const Logic::NodeMediaImage*>(node)) return broken(image->AssetImage);
    if (auto* video = dynamic_cast<const Logic::NodeMediaVideo*>(node)) return broken(video->AssetVideo);
    if (auto* audio = dynamic_cast<const Logic::NodeMediaAudio*>(node)) return broken(audio->AssetAudio);
    // An imported model is looked up on disk at each call instead of through a flag. With the
    // error code overload a failed lookup does not throw; it returns false and counts as missing.
    if (auto* model = dynamic_cast<const Logic::NodeViewModelCustom*>(node)) {
        std::error_code ec;
        if (!std::filesystem::exists(model->ModelPath(), ec)) return model->ModelPath();
    }
    return std::nullopt;
}

// The clip editor while the node strip is expanded over it.
UITimeEditor* ClipEditorShown() {
    auto* strip = dynamic_cast<UIPropNodeContainer*>(UINodeContainer::Instance());
    return strip && strip->Expanded ? UITimeEditor::Instance() : nullptr;
}

// The rows of `row` and, for a row holding rows, its inner rows, in order.
void Flatten(UIParamItem* row, std::vector<UIParamItem*>& out) {
    // A row that holds rows is replaced by its contents and is not listed itself: a list holding A
    // and an inner list of B and C gives A, B, C.
    if (auto* list = dynamic_cast<UIListInterface*>(row)) {
        for (UIParamItem* inner : list->ListParams()) Flatten(inner, out);
        return;
    }
    out.push_back(row);
}
} // namespace

void UIAssetBroken::Activate(const std::string& path) {
    // A file that is there but could not be read is not missing: finding it again would not help.
    std::error_code ec;
    // An empty path, a folder or a failed lookup all count as missing; only a regular file gets
    // the unreadable text.
    const bool there = !path.empty() && std::filesystem::is_regular_file(path, ec);
    if (Text) Text->SetText(Extension::LocString(there ? "_unreadable_file" : "_missing_file"));
    Owner()->SetActive(true);
}

void UIAssetBroken::Deactivate() { Owner()->SetActive(false); }

void UIAssetBroken::OnReplace() {
    const auto& context = OpenProject::Current().Context;
    if (!context || !context->SubNode()) return;
    // Media layers go through their own replace screen; only imported models continue below.
    if (dynamic_cast<Logic::NodeMedia*>(context->SubNode().get())) {
        MINI::MINIHooks::OpenReplace(context->SubNode());
        return;
    }
    // An imported 3D model: the system picker, then the replacement as one operation.
    auto node = context->SubNode();
    auto* model = dynamic_cast<Logic::NodeViewModelCustom*>(node.get());
    if (!model) return;
    // The time line is cloned and the old path noted before the picker opens, so the operation
    // gets the state from before the replacement.
    std::shared_ptr<Data::DataTimeLine> kept = node->TimeLine ? node->TimeLine->Clone() : nullptr;
    const std::string oriPath = model->ModelPath();
    UILoading* loading = UIOverlay::Existing() ? UIOverlay::Existing()->Loading : nullptr;
    if (loading) loading->FadeIn(0.9f, ELoadAnim::None, true, 0.25f);
    Native::QVUI::PickModelFile([node, kept, oriPath, loading](const std::vector<std::string>& paths) {
        // The overlay is faded out before the result is checked, so it also goes away when nothing
        // was picked.
        if (loading) loading->FadeOut(0.25f);
        if (paths.empty() || paths[0].empty()) return;
        Ops::OPManager::Main().Enqueue(
            std::make_shared<Ops::OPReplaceMedia>(node, std::vector<std::shared_ptr<Data::PKeyFrame>>{}, kept, oriPath,
                                                  paths[0], true));
    });
}

UIPropContainer* UIPropContainer::Instance() { return g_panel; }

UIPropContainer* UIPropContainer::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = Engine::UI::UiPool::CreateNewObj(PropTemplates::Container, parent);
    if (!o) return nullptr;
    Engine::UI::RectOf(o)->StretchToParent();
    return o->GetComponent<UIPropContainer>();
}

Engine::SceneObject* UIPropContainer::CreateRegion(Engine::SceneObject* parent) {
    Engine::SceneObject* region = Engine::UI::CreateUiObject("Prop", parent);
    Create(region);
    return region;
}

void UIPropContainer::OnCreated() {
    Widget::OnCreated();
    // The panel created last is the one Instance returns.
    g_panel = this;
}

void UIPropContainer::OnDestroy() {
    // When a newer panel has already registered itself, destroying the older one must not clear
    // the pointer.
    if (g_panel == this) g_panel = nullptr;
}

glm::vec2 UIPropContainer::TimeBarScroll() {
    UITimeBar* bar = UITimeBar::Instance();
    // Until the time bar and its scroll exist, rows are given the start position.
    if (!bar || !bar->TimeLine || !bar->TimeLine->Scroll) return {0.0f, 0.0f};
    return {bar->TimeLine->Scroll->Normalized(), 0.0f};
}

void UIPropContainer::Activate(NodePtr node, std::shared_ptr<Data::NData> contextProp, bool sub) {
    const auto& context = OpenProject::Current().Context;
    // Showing a prop closes the parameter editor at once (no slide); the panel's own state says
    // whether it shows, the context may be a copy taken before it opened.
    if (contextProp && UIParamEditor::IsShown())
        if (UIParamEditor* editor = UIParamEditor::Instance()) editor->CloseForSelection();
    if (context) context->SetUIState(EUIState::Prop);
    if (auto missing = MissingMedia(node.get())) {
        if (AssetBroken) AssetBroken->Activate(*missing);
        return;
    }
    if (AssetBroken) AssetBroken->Deactivate();
    // An edit that left the layer's rows as they are shows its values in them; a selection or
    // an edit of the rows themselves builds the list again from pooled rows.
    const bool inPlace = Owner()->ActiveInHierarchy() && PropList && PropList->RefreshInPlace(node, contextProp);
    // The in-place attempt above needs the old state: it runs while `node` and `contextProp` are
    // still unmoved, and before the panel is made active, so a panel that was hidden gets its list
    // built anew.
    node_ = std::move(node);
    Owner()->SetActive(true);
    // A clip picked inside the time editor only changes what the panel shows; the fetch manager
    // keeps the node it had.
    if (!sub && node_)
        if (const auto& fetch = OpenProject::Current().FetchMgr) fetch->SetNode(node_);
    if (PropList && !inPlace) PropList->Activate(node_, std::move(contextProp));
    // A rebuild starts the selected prop's canvas tool again; kept in place, its handles follow
    // the new values.
    if (inPlace) Logic::PlaybackServices::Get().RefreshTool(-1.0f);
    UpdateIndicatorPos(false);
}

void UIPropContainer::ActivateFor(const Context& context) {
    // The clip counts only while the time editor is open. A clip left selected after it closes is
    // ignored, and the context's own layer is shown.
    const bool sub = context.TimeEditorOpened && context.SelectedTimeEditorNode;
    Activate(sub ? context.SelectedTimeEditorNode : context.Node, context.Prop, sub);
}

// Gathers the direct rows of expanded props, in display order. Rows inside a list or path block
// are not included; they are reached because the row holding them passes each call on.
std::vector<UIParamItem*> UIPropContainer::ExpandedRows() const {
    std::vector<UIParamItem*> rows;
    if (!PropList) return rows;
    for (UIPropItem* prop : PropList->Rows())
        if (prop->Expanded())
            for (UIParamItem* row : prop->uiParams_) rows.push_back(row);
    return rows;
}

void UIPropContainer::UpdateIndicatorPos(bool trick) {
    if (!node_) return;
    // `trick` picks which of the layer's two position readings drives the indicators.
    const float x = trick ? node_->GetCurTimeP() : node_->GetLocalTimeP();
    if (Owner()->ActiveInHierarchy() && PropList)
        for (UIPropItem* prop : PropList->Rows())
            if (prop->Expanded()) {
                prop->UpdateIndicatorPos(x);
                for (UIParamItem* row : prop->uiParams_) row->UpdateIndicatorPos(x);
            }
    if (UIParamEditor* editor = UIParamEditor::Instance()) editor->UpdateIndicatorPos(x);
    if (UITimeEditor* clips = UITimeEditor::Instance()) {
        const auto& current = OpenProject::Current().Context;
        const auto& node = current ? current->Node : nullptr;
        // The clip editor follows the context's layer. When the panel shows a clip instead, `x`
        // belongs to that clip, so the layer's own position is read for the editor.
        clips->UpdateIndicatorPos(!node || node == node_ ? x : node->GetLocalTimeP());
    }
}

void UIPropContainer::ShowPlayIndicatorPos(bool active, float p) {
    const auto& fetch = OpenProject::Current().FetchMgr;
    const NodePtr playing = fetch ? fetch->CurNode() : nullptr;
    // `p` is a fraction of the playing layer; a strip of another layer shows the same moment.
    auto fractionOf = [&playing, p](const NodePtr& node) {
        // No value means that `p` can be used as it stands, either because the layers are the same
        // or because one of them is absent.
        if (!node || !playing || playing == node) return std::optional<float>();
        const float d = node->GetTimeLineDuration();
        const float world = playing->ToWorldTime(playing->GetTimeLineDuration() * p, true);
        // Half of a 10 second playing layer is its second 5; if that moment is second 2 of an 8
        // second layer, the result is 2 / 8 = 0.25. A layer without duration gives no value, which
        // avoids the division by zero.
        return d > 0 ? std::optional<float>(node->ToLocalTime(world) / d) : std::optional<float>();
    };
    const float a = fractionOf(node_).value_or(p);
    if (UITimeEditor* clips = UITimeEditor::Instance()) {
        float b = a;
        // The clip editor may hold a different layer than its header shows; its indicator then
        // needs a fraction of its own instead of the panel's.
        if (clips->Header && clips->Node != clips->Header->ShownNode()) b = fractionOf(clips->Node).value_or(p);
        clips->ShowPlayIndicator(active, b);
    }
    for (UIParamItem* row : ExpandedRows()) row->ShowPlayIndicatorPos(active, a);
    if (UIParamEditor* editor = UIParamEditor::Instance()) editor->ShowPlayIndicatorPos(active, a);
    RefreshText();
}

void UIPropContainer::RefreshText() {
    if (PropList)
        for (UIPropItem* prop : PropList->Rows()) prop->RefreshText();
    if (UIParamEditor* editor = UIParamEditor::Instance()) editor->RefreshText();
    ExportScreenHooks::Get().RefreshTexts();
}

void UIPropContainer::SyncScrollWithTimebar() {
    if (!PropList || !PropList->Group) return;
    for (UIParamItem* row : ExpandedRows()) row->SyncScroll(TimeBarScroll());
    if (UIParamEditor* editor = UIParamEditor::Instance()) editor->SyncScroll();
    // The indicators are placed again after the rows have scrolled, because their place on screen
    // depends on the scroll.
    UpdateIndicatorPos(false);
    if (auto* strip = dynamic_cast<UIPropNodeContainer*>(UINodeContainer::Instance())) strip->SyncScroll();
}

void UIPropContainer::HighlightParams(const std::vector<std::shared_ptr<Data::BaseParam>>& paramList) {
    auto matches = [&paramList](const UIParamItem* row) {
        // Rows without a parameter are ruled out first, so a null entry in the list cannot match
        // them.
        return row->Param && std::find(paramList.begin(), paramList.end(), row->Param) != paramList.end();
    };
    auto flash = [](UIParamItem* row) { row->Highlight(true, true, 0.5f, 0, UIParamItem::EHighlight::Info); };
    // The band and wiggle editor's rows flash too while it shows.
    if (UIParamEditor* editor = UIParamEditor::Instance()) {
        UIInfluencerEditor* influences = editor->InfluencerEditor;
        if (influences && influences->Owner()->ActiveInHierarchy()) {
            // Works on a copy, so that adding the header does not change the editor's own list.
            std::vector<UIParamHeader*> rows = influences->Rows;
            if (influences->Header()) rows.push_back(influences->Header());
            for (UIParamHeader* row : rows)
                if (std::find(paramList.begin(), paramList.end(), row->Param()) != paramList.end())
                    row->Highlight(true, 0.5f, 0);
        }
    }
    if (!PropList) return;
    for (UIPropItem* prop : PropList->Rows())
        for (UIParamItem* row : prop->uiParams_) {
            // A row holding rows is searched one level down, where any kind of row may match; a
            // direct row flashes only if it is an animated one. Closed props are searched as well.
            if (auto* list = dynamic_cast<UIListInterface*>(row)) {
                for (UIParamItem* inner : list->ListParams())
                    if (matches(inner)) flash(inner);
            } else if (dynamic_cast<UIParamItemAnim*>(row) && matches(row)) {
                flash(row);
            }
        }
}

void UIPropContainer::RefreshParamItemData() {
    if (!PropList) return;
    for (UIPropItem* prop : PropList->Rows()) {
        // A prop whose rows are not built yet has nothing to bring up to date.
        if (!prop->Built) continue;
        std::vector<UIParamItem*> rows;
        for (UIParamItem* row : prop->uiParams_) Flatten(row, rows);
        for (UIParamItem* row : rows) {
            auto* anim = dynamic_cast<UIParamItemAnim*>(row);
            if (!anim) continue;
            // Passing the current state back in changes nothing stored here; it makes the row lay
            // itself out again for its parameter's present data.
            anim->Expand(anim->Expanded());
            anim->RefreshIcon();
            if (Data::AnimParam* p = anim->Anim()) {
                for (const auto& k : p->GetKeyFrames(false)) {
                    k->SetSelected(false);
                    k->SetHovered(false);
                }
                // Automatic keying follows the row: on while it is expanded, off once it is
                // closed.
                p->SetAutoKey(anim->Expanded());
            }
        }
        prop->RefreshInstance();
    }
}

void UIPropContainer::ResetKeyFrames() {
    // A closed plain row is skipped. A closed list or path block still gets the call, because it
    // hands it to its inner rows whatever its own state.
    for (UIParamItem* row : ExpandedRows())
        if (row->Expanded() || dynamic_cast<UIListInterface*>(row)) row->ResetKeyFrames();
    if (UIParamEditor* editor = UIParamEditor::Instance()) editor->ResetKeyFrames();
    UIKeyMarks::ResetTimeBar();
    if (UITimeEditor* clips = ClipEditorShown()) clips->ResetKeyFrames();
}

// Returns whether any row had selected keys, so the caller can tell a deletion from a key press
// that found nothing.
bool UIPropContainer::DeleteSelectedKeys() {
    bool any = false;
    for (UIParamItem* row : ExpandedRows())
        if (auto* anim = dynamic_cast<UIParamItemAnim*>(row); anim && !anim->SelectedKeys().empty()) {
            anim->OnDeleteKey();
            any = true;
        }
    return any;
}

// Same selection of rows as a reset, but through the lighter refresh call; the time bar and a
// visible clip editor follow.
void UIPropContainer::RefreshKeyFrames() {
    for (UIParamItem* row : ExpandedRows())
        if (row->Expanded() || dynamic_cast<UIListInterface*>(row)) row->RefreshKeyFrames();
    if (UIParamEditor* editor = UIParamEditor::Instance()) editor->RefreshKeyFrames();
    UIKeyMarks::RefreshTimeBar();
    if (UITimeEditor* clips = ClipEditorShown()) clips->RefreshKeyFrames();
}

// Reaches only the rows and the parameter editor; unlike reset and refresh, it does not touch the
// time bar marks or the clip editor.
void UIPropContainer::SortKeyFrames() {
    for (UIParamItem* row : ExpandedRows())
        if (row->Expanded() || dynamic_cast<UIListInterface*>(row)) row->SortKeyFrames();
    if (UIParamEditor* editor = UIParamEditor::Instance()) editor->SortKeyFrames();
}

} // namespace Quorvel::UI
