/*
 * Builds the motion tracker's panel on top of the mask tracker's and hands a finished track on to
 * a layer. Build lays out the template and OnCreated looks its parts up by path. Activate then
 * binds a prop, and ShowTarget and Refresh bring the target section and the apply button in line
 * with it. The apply button leads to ApplyToTarget, which branches to ApplyStabilizer by the
 * tracker's type; both end in WriteTrack. The picker sets motionTarget_, which the button's colour
 * and the hand-over both depend on.
 */
#include "ui/vision/MotionTrackerEditor.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFind.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/playback/Playback.h"
#include "model/tracking/ITrackingHolder.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/explorer/ExplorerData.h"
#include "vision/tracking/DataMotionTracker.h"

namespace Quorvel::UI {

using Engine::SceneObject;
using Engine::UI::RectOf;

namespace {
constexpr float kPad = 16;

// A tracker's result handed on (to a target, or back to its own layer as a stabiliser) is written
// straight into the receiving prop, as the tracking itself is: no undo step. The receiving layer
// redraws and the panels re-show.
void WriteTrack(Data::NData& holder, const std::shared_ptr<Data::DataTracking>& record,
                const std::shared_ptr<Data::PVector2>& position = nullptr, glm::vec2 at = glm::vec2(0.0f)) {
    // A prop that can't hold a tracking record leaves everything as it was: no redraw and no edit
    // event.
    auto* receiver = dynamic_cast<Data::ITrackingHolder*>(&holder);
    if (!receiver) return;
    receiver->SetTrackingRecord(record);
    if (position) position->Set(at, true);
    // Record and position are set by now, so the cleared cache and the redraw below pick up the
    // new values.
    Logic::Playback::ClearFrameCache();
    if (auto* node = holder.Layer()) node->Draw(-1, true);
    EditorEvents::RaiseEdited(OpenProject::Current().Context, true);
}

void Build(SceneObject& root) {
    ShellWidgets::Panel(&root, "Bkg", ShellColors::Bkg());
    MaskTrackerEditor::BuildBody(root, true);
    SceneObject* target = Engine::UI::CreateUiObject("Target", &root);
    auto* tr = RectOf(target);
    tr->SetAnchors({0, 1}, {1, 1});
    tr->SetPivot({0.5f, 1});
    // Stretched across the root less kPad on each side: a 400 wide root gives 368. Hung from its
    // top edge at -206 and 44 high, the section spans 206 to 250 below the root's top.
    tr->SetSizeDelta({-2 * kPad, 44});
    tr->SetAnchoredPosition({0, -206});
    auto* name = ShellWidgets::Text(target, "MotionName", "", 16.0f);
    auto* nr = RectOf(name->Owner());
    nr->SetAnchors({0, 0}, {0.6f, 1});
    nr->SetSizeDelta({0, 0});
    nr->SetAnchoredPosition({0, 0});
    auto* pick = ShellWidgets::TextButton(target, "PickBtn", Extension::LocString("_motion_target"), nullptr);
    auto* pr = RectOf(pick->Owner());
    // The name ends at 0.6 of the width and the button starts at 0.62, which leaves a gap of 2%.
    pr->SetAnchors({0.62f, 0}, {1, 1});
    pr->SetSizeDelta({0, 0});
    pr->SetAnchoredPosition({0, 0});
    root.AddComponent<MotionTrackerEditor>();
}
} // namespace

void MotionTrackerEditor::RegisterTemplate() { Engine::Templates::Register(kTemplatePath, Build); }

void MotionTrackerEditor::OnCreated() {
    MaskTrackerEditor::OnCreated();
    SceneObject* root = Owner();
    ApplyBtn = Engine::UI::FindComponent<Engine::UI::Image>(root, "Menu/ApplyBtn");
    // These paths repeat the names given in Build; renaming a child there breaks the lookup here.
    Target = root->FindChild("Target");
    MotionName = Engine::UI::FindComponent<Engine::UI::Label>(root, "Target/MotionName");
    Engine::UI::BindButton(root, "Menu/ApplyBtn", [this] { ApplyToTarget(); });
    Engine::UI::BindButton(root, "Target/PickBtn", [this] { OnPickNode(); });
}

// Null when no data is bound or it is of another type, so each caller tests the result.
Data::DataMotionTracker* MotionTrackerEditor::MotionTracker() const {
    return dynamic_cast<Data::DataMotionTracker*>(data_.get());
}

// Also false when no motion tracker is bound; ShowTarget therefore tests for that case separately.
bool MotionTrackerEditor::IsStabilizer() const {
    auto* t = MotionTracker();
    return t && t->Type == Data::DataMotionTracker::EType::Stabilizer;
}

float MotionTrackerEditor::LayoutHeight() const { return IsStabilizer() ? 250.0f : 330.0f; }

void MotionTrackerEditor::ShowTarget() {
    const bool stabilizer = !MotionTracker() || IsStabilizer();
    if (Target) Target->SetActive(!stabilizer);
    if (stabilizer) return;
    auto root = OpenProject::Current().Root;
    // A chosen layer that has since left the project's tree is dropped, so the track can't be
    // applied to it.
    if (motionTarget_ && motionTarget_->UnLinkedFrom(root.get())) motionTarget_.reset();
    if (MotionName) MotionName->SetText(motionTarget_ ? motionTarget_->Name : Extension::LocString("_none"));
}

void MotionTrackerEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    MaskTrackerEditor::Activate(prop, std::move(data));
    // Goes before Refresh, which reads motionTarget_ to colour the button and must not see a layer
    // ShowTarget is about to drop.
    ShowTarget();
    Refresh();
}

void MotionTrackerEditor::Refresh() {
    MaskTrackerEditor::Refresh();
    auto* t = MotionTracker();
    if (!t) return;
    auto& style = UIStyle::Instance();
    FillColor = style.PaletteColor(2);
    FillColor2 = style.PaletteColor(3);
    const bool hasRecord = t->TrackingData && !t->TrackingData->Empty();
    Paint(ApplyBtn, hasRecord && (IsStabilizer() || motionTarget_), FillColor, FillColor2);
}

void MotionTrackerEditor::ApplyToTarget() {
    auto* t = MotionTracker();
    if (!t) return;
    // Tested before the target, because a stabiliser needs none.
    if (t->Type == Data::DataMotionTracker::EType::Stabilizer) {
        ApplyStabilizer();
        return;
    }
    if (!motionTarget_ || !t->TrackingData || t->TrackingData->Empty()) return;
    auto* source = t->Layer();
    auto record = t->TrackingData->Clone();
    record->Node = motionTarget_.get();
    // Motion times are the tracked layer's local seconds; the target keeps its own.
    for (auto& m : record->Motion)
        if (m && source) m->Time = motionTarget_->ToLocalTime(source->ToWorldTime(m->Time, true));
    // A DataSaber prop takes precedence over the transform, and the last one in the list wins. In
    // that case position stays null and WriteTrack moves nothing.
    std::shared_ptr<Data::NData> holder;
    for (const auto& p : motionTarget_->GetPropList())
        if (p && p->GetTypeInfo().ShortName() == "DataSaber") holder = p;
    std::shared_ptr<Data::PVector2> position;
    if (!holder) {
        auto transform = motionTarget_->Transform();
        holder = transform;
        if (transform) position = std::dynamic_pointer_cast<Data::PVector2>(transform->GetParam("_position"));
    }
    if (!holder) return;
    const glm::vec2 start = record->GetStartCenter();
    WriteTrack(*holder, record, position, start);
}

void MotionTrackerEditor::ApplyStabilizer() {
    auto* t = MotionTracker();
    auto* layer = t ? t->Layer() : nullptr;
    if (!layer || !t->TrackingData || t->TrackingData->Empty() || !layer->Transform()) return;
    auto record = t->TrackingData->Clone();
    record->Node = layer;
    for (auto& m : record->Motion) {
        if (!m) continue;
        // Held as a copy of its own, so the inverse is complete before WarpParams is overwritten.
        // Times stay as they are, since the record remains on the same layer.
        const Data::WarpParams4 inv = m->InvWarpParams();
        m->WarpParams.assign(inv.begin(), inv.end());
    }
    WriteTrack(*layer->Transform(), record);
}

void MotionTrackerEditor::OnPickNode() {
    auto root = OpenProject::Current().Root;
    if (!root || !MotionTracker()) return;
    // A page left without a pick leaves its layers here, as otherwise only OnClickTargetOption
    // empties the list.
    children_.clear();
    root->GetAllChildren(children_);
    auto page = std::make_shared<ExplorerData>();
    page->Name = Extension::LocString("_motion_target");
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto leaf = std::make_shared<ExplorerData>();
        leaf->Name = (*it)->Name;
        if ((*it)->UIRT) leaf->Extra = (*it)->UIRT;
        page->Subs.push_back(leaf);
    }
    OpenPicker(page, [](MaskTrackerEditor& e, const std::string& path) {
        static_cast<MotionTrackerEditor&>(e).OnClickTargetOption(path);
    });
}

void MotionTrackerEditor::OnClickTargetOption(const std::string& path) {
    // The title is needed to rebuild each option's path: title "Target" and layer "Logo" match
    // "target/logo" once lowered. With equal names the last layer in children_ wins; with no match
    // the earlier target stays.
    const std::string title = ClosePicker();
    const std::string wanted = Lower(path);
    for (const auto& n : children_)
        if (n && Lower(title + "/" + n->Name) == wanted) motionTarget_ = n;
    children_.clear();
    ShowTarget();
    Refresh();
    EditorEvents::RaiseEdited(OpenProject::Current().Context, true);
}

} // namespace Quorvel::UI
