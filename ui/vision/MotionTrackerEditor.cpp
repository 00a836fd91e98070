#include "ui/vision/MotionTrackerEditor.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFind.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "ops/EditorHooks.h"
#include "ops/OPApplyTrack.h"
#include "ops/OPManager.h"
#include "ui/shell/UILayout.h"
#include "ui/shell/UIStyle.h"
#include "ui/shell/explorer/ExplorerData.h"
#include "ui/shell/explorer/UIExplorer.h"
#include "ui/shell/canvas/ShellWidgets.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/TrackingUpdater.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Quorvel::UI {

using Engine::SceneObject;
using Engine::UI::RectOf;

namespace {
constexpr float kPad = 16, kRow = 44;
const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

// Spans its parent's width (less the padding) at `y` below the top.
void Row(SceneObject* o, float y, float height) {
    auto* r = RectOf(o);
    r->SetAnchors({0, 1}, {1, 1});
    r->SetPivot({0.5f, 1});
    r->SetSizeDelta({-2 * kPad, height});
    r->SetAnchoredPosition({0, -y});
}

Engine::UI::Slider* Bar(SceneObject* parent, const std::string& name, const glm::vec4& fill) {
    Engine::UI::Image* back = ShellWidgets::Panel(parent, name, ShellColors::Bar());
    SceneObject* area = Engine::UI::CreateUiObject("Fill", back->Owner());
    area->AddComponent<Engine::UI::Image>()->color = fill;
    RectOf(area)->StretchToParent();
    auto* slider = back->Owner()->AddComponent<Engine::UI::Slider>();
    slider->fillRect = RectOf(area);
    return slider;
}

void Build(SceneObject& root) {
    ShellWidgets::Panel(&root, "Bkg", ShellColors::Bkg());
    Row(ShellWidgets::Text(&root, "TypeName", "", 18.0f)->Owner(), 12, 30);
    Row(ShellWidgets::Text(&root, "ToleranceText", "", 16.0f)->Owner(), 50, 24);
    Row(Bar(&root, "ToleranceSlider", ShellColors::Accent())->Owner(), 80, 14);
    Row(ShellWidgets::Panel(&root, "StatusBkg", ShellColors::Bar(), false)->Owner(), 112, 14);
    auto* strip = Engine::UI::CreateUiObject("StatusImage", &root);
    strip->AddComponent<Engine::UI::RawImage>();
    Row(strip, 112, 14);
    auto* indicator = Engine::UI::CreateUiObject("Indicator", strip);
    indicator->AddComponent<Engine::UI::Image>()->color = glm::vec4(1.0f);
    ShellWidgets::PlaceTopLeft(indicator, 0, -4, 2, 22);

    SceneObject* menu = Engine::UI::CreateUiObject("Menu", &root);
    Row(menu, 150, kRow);
    for (auto [name, key, x0, x1] :
         {std::tuple{"TrackBtn", "_track_forward", 0.0f, 0.32f}, std::tuple{"ClearBtn", "_clear", 0.34f, 0.66f},
          std::tuple{"ApplyBtn", "_apply", 0.68f, 1.0f}}) {
        auto* b = ShellWidgets::TextButton(menu, name, Extension::LocString(key), nullptr);
        auto* r = RectOf(b->Owner());
        r->SetAnchors({x0, 0}, {x1, 1});
        r->SetSizeDelta({0, 0});
        r->SetAnchoredPosition({0, 0});
        if (std::string(name) == "TrackBtn") continue;
        // The button's second colour: a band along its lower edge.
        auto* edge = Engine::UI::CreateUiObject("Edge", b->Owner());
        edge->AddComponent<Engine::UI::Image>()->color = kGrey;
        auto* er = RectOf(edge);
        er->SetAnchors({0, 0}, {1, 0});
        er->SetPivot({0.5f, 0});
        er->SetSizeDelta({0, 4});
        er->SetAnchoredPosition({0, 0});
    }
    SceneObject* target = Engine::UI::CreateUiObject("Target", &root);
    Row(target, 206, kRow);
    auto* name = ShellWidgets::Text(target, "MotionName", "", 16.0f);
    auto* nr = RectOf(name->Owner());
    nr->SetAnchors({0, 0}, {0.6f, 1});
    nr->SetSizeDelta({0, 0});
    nr->SetAnchoredPosition({0, 0});
    auto* pick = ShellWidgets::TextButton(target, "PickBtn", Extension::LocString("_motion_target"), nullptr);
    auto* pr2 = RectOf(pick->Owner());
    pr2->SetAnchors({0.62f, 0}, {1, 1});
    pr2->SetSizeDelta({0, 0});
    pr2->SetAnchoredPosition({0, 0});
    SceneObject* running = Engine::UI::CreateUiObject("Running", &root);
    Row(running, 150, kRow);
    auto* progress = Bar(running, "Progress", ShellColors::Accent());
    auto* pr = RectOf(progress->Owner());
    pr->SetAnchors({0, 0.5f}, {0.7f, 0.5f});
    pr->SetSizeDelta({0, 14});
    pr->SetAnchoredPosition({0, 0});
    auto* stop = ShellWidgets::TextButton(running, "StopBtn", Extension::LocString("_stop_tracking"), nullptr);
    auto* sr = RectOf(stop->Owner());
    sr->SetAnchors({0.74f, 0}, {1, 1});
    sr->SetSizeDelta({0, 0});
    sr->SetAnchoredPosition({0, 0});
    running->SetActive(false);
    root.AddComponent<MotionTrackerEditor>();
}
} // namespace

void MotionTrackerEditor::RegisterTemplate() { Engine::Templates::Register(kTemplatePath, Build); }

const char* MotionTrackerEditor::MotionTypeKey(int type) {
    switch (type) {
    case 0: return "_motion_pos";
    case 1: return "_motion_pos_rot";
    case 3: return "_motion_pos_scale";
    default: return "_motion_pos_rot_scale";
    }
}

void MotionTrackerEditor::OnCreated() {
    UIpropEditor::OnCreated();
    SceneObject* root = Owner();
    TypeName = Engine::UI::FindComponent<Engine::UI::Label>(root, "TypeName");
    ToleranceText = Engine::UI::FindComponent<Engine::UI::Label>(root, "ToleranceText");
    ToleranceSlider = Engine::UI::FindComponent<Engine::UI::Slider>(root, "ToleranceSlider");
    Menu = root->FindChild("Menu");
    Progress = Engine::UI::FindComponent<Engine::UI::Slider>(root, "Running/Progress");
    ClearBtn = Engine::UI::FindComponent<Engine::UI::Image>(root, "Menu/ClearBtn");
    ApplyBtn = Engine::UI::FindComponent<Engine::UI::Image>(root, "Menu/ApplyBtn");
    Target = root->FindChild("Target");
    MotionName = Engine::UI::FindComponent<Engine::UI::Label>(root, "Target/MotionName");
    StatusImage = Engine::UI::FindComponent<Engine::UI::RawImage>(root, "StatusImage");
    Indicator = Engine::UI::FindComponent<Engine::UI::Image>(root, "StatusImage/Indicator");
    Engine::UI::BindButton(root, "Menu/TrackBtn", [this] { AnalyzeForward(); });
    Engine::UI::BindButton(root, "Menu/ClearBtn", [this] { ClearData(); });
    Engine::UI::BindButton(root, "Menu/ApplyBtn", [this] { ApplyToTarget(); });
    Engine::UI::BindButton(root, "Target/PickBtn", [this] { OnPickNode(); });
    Engine::UI::BindButton(root, "Running/StopBtn", [this] { StopAnalyze(); });
    if (ToleranceSlider)
        ToleranceSlider->onValueChanged.AddListener([this](float v) {
            if (auto* t = Tracker()) t->Tolerance = v;
            Refresh();
        });
}

Data::DataMotionTracker* MotionTrackerEditor::Tracker() const {
    return dynamic_cast<Data::DataMotionTracker*>(data_.get());
}

float MotionTrackerEditor::GetHeight() {
    auto* t = Tracker();
    const float h = t && t->Type == Data::DataMotionTracker::EType::Stabilizer ? 250.0f : 330.0f;
    if (Owner()) RectOf(Owner())->SetHeight(h);
    return h;
}

void MotionTrackerEditor::ShowTarget() {
    auto* t = Tracker();
    const bool stabilizer = !t || t->Type == Data::DataMotionTracker::EType::Stabilizer;
    if (Target) Target->SetActive(!stabilizer);
    if (stabilizer) return;
    auto root = OpenProject::Current().Root;
    if (motionTarget_ && motionTarget_->UnLinkedFrom(root.get())) motionTarget_.reset();
    if (MotionName) MotionName->SetText(motionTarget_ ? motionTarget_->Name : Extension::LocString("_none"));
}

void MotionTrackerEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, std::move(data));
    GetHeight();
    ShowTarget();
    if (auto* t = Tracker()) {
        if (TypeName)
            TypeName->SetText(Extension::LocString("_motion_type") + ": " +
                              Extension::LocString(MotionTypeKey(int(t->MotionType))));
        if (ToleranceSlider) ToleranceSlider->SetValueWithoutNotify(t->Tolerance);
    }
    Refresh();
}

void MotionTrackerEditor::Refresh() {
    auto* t = Tracker();
    if (!t) return;
    const bool hasRecord = t->TrackingData && !t->TrackingData->Empty();
    auto& style = UIStyle::Instance();
    FillColor = style.PaletteColor(2);
    FillColor2 = style.PaletteColor(3);
    FillColor3 = style.PaletteColor(0);
    FillColor4 = style.PaletteColor(1);
    auto paint = [](Engine::UI::Image* button, bool active, const glm::vec4& face, const glm::vec4& edge) {
        if (!button) return;
        button->color = active ? face : kGrey;
        if (auto* e = Engine::UI::FindComponent<Engine::UI::Image>(button->Owner(), "Edge"))
            e->color = active ? edge : kGrey;
    };
    paint(ClearBtn, hasRecord, FillColor3, FillColor4);
    const bool stabilizer = t->Type == Data::DataMotionTracker::EType::Stabilizer;
    paint(ApplyBtn, hasRecord && (stabilizer || motionTarget_), FillColor, FillColor2);
    const bool tracking = Logic::TrackingUpdater::IsTracking();
    if (Menu) Menu->SetActive(!tracking);
    if (Progress) {
        Progress->Owner()->Parent()->SetActive(tracking);
        Progress->SetValueWithoutNotify(Logic::TrackingUpdater::Main().Progress());
    }
    if (ToleranceText) {
        char value[32];
        std::snprintf(value, sizeof value, ": %.2f", double(t->Tolerance));
        ToleranceText->SetText(Extension::LocString("_tolerance") + value);
    }
    RefreshStrip();
    Engine::UI::Canvas::MarkDirty();
}

void MotionTrackerEditor::RefreshStrip() {
    if (!statusTex_) {
        statusTex_ = Engine::Texture2D::Create(kStripWidth, 1, Engine::TextureFormat::RGBA8);
        if (!statusTex_) return;
        statusTex_->SetFilterMode(Engine::FilterMode::Point);
    }
    auto& px = statusTex_->RawData();
    std::fill(px.begin(), px.end(), std::uint8_t(0));
    auto* t = Tracker();
    auto* layer = t ? dynamic_cast<Logic::Node*>(t->Node) : nullptr;
    const float duration = layer ? layer->GetTimeLineDuration() : 0.0f;
    if (t && t->TrackingData && duration > 0.0f)
        for (const auto& m : t->TrackingData->Motion) {
            if (!m) continue;
            // A motion at the layer's very end lands on the last pixel, not past the strip.
            const int i = std::clamp(int(m->Time / duration * float(kStripWidth)), 0, kStripWidth - 1);
            const std::uint8_t yellow[4] = {255, 235, 4, 255}; // (1, 0.92156863, 0.015686275)
            std::copy(yellow, yellow + 4, px.begin() + i * 4);
        }
    statusTex_->Apply();
    if (StatusImage) StatusImage->texture = statusTex_;
}

void MotionTrackerEditor::UpdateIndicatorPos(float p) {
    if (!Indicator || !StatusImage) return;
    auto* r = RectOf(Indicator->Owner());
    const glm::vec2 at = r->AnchoredPosition();
    r->SetAnchoredPosition({p * RectOf(StatusImage->Owner())->Width(), at.y});
}

void MotionTrackerEditor::AnalyzeForward() {
    auto* t = Tracker();
    auto* video = t ? dynamic_cast<Logic::NodeMediaVideo*>(t->Node) : nullptr;
    if (!video || Logic::TrackingUpdater::IsTracking()) return;
    Logic::TrackingUpdater::Main().Begin(*t, *video);
    Refresh();
}

void MotionTrackerEditor::StopAnalyze() {
    if (Logic::TrackingUpdater::IsTracking()) Logic::TrackingUpdater::Main().Stop();
    Refresh();
}

// The region stays where the tracked region was at the play head.
void MotionTrackerEditor::ClearData() {
    auto* t = Tracker();
    if (!t || !t->TrackingData || Logic::TrackingUpdater::IsTracking()) return;
    auto type = t->Get<Data::PEnum>("_shape_type");
    auto center = t->Get<Data::PVector2>("_shape_center");
    if (center && !(type && type->GetEnumStr().find("_PenTool") != std::string::npos))
        center->Set(t->TrackingData->GetCenter(center.get()), true);
    t->TrackingData->Clear();
    Refresh();
    if (auto& refresh = Logic::PlaybackServices::Get().RefreshTool) refresh(-1.0f);
    if (auto& fm = OpenProject::Current().FetchMgr) fm->Clear();
}

void MotionTrackerEditor::ApplyToTarget() {
    auto* t = Tracker();
    if (!t) return;
    if (t->Type == Data::DataMotionTracker::EType::Stabilizer) {
        ApplyStabilizer();
        return;
    }
    if (!motionTarget_ || !t->TrackingData || t->TrackingData->Empty()) return;
    auto* source = dynamic_cast<Logic::Node*>(t->Node);
    auto record = t->TrackingData->Clone();
    record->Node = motionTarget_.get();
    // Motion times are the tracked layer's local seconds; the target keeps its own.
    for (auto& m : record->Motion)
        if (m && source) m->Time = motionTarget_->ToLocalTime(source->ToWorldTime(m->Time, true));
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
    Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPApplyTrack>(holder, record, position, start));
}

void MotionTrackerEditor::ApplyStabilizer() {
    auto* t = Tracker();
    auto* layer = t ? dynamic_cast<Logic::Node*>(t->Node) : nullptr;
    if (!layer || !t->TrackingData || t->TrackingData->Empty() || !layer->Transform()) return;
    auto record = t->TrackingData->Clone();
    record->Node = layer;
    for (auto& m : record->Motion) {
        if (!m) continue;
        const Data::WarpParams4 inv = m->InvWarpParams();
        m->WarpParams.assign(inv.begin(), inv.end());
    }
    Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPApplyTrack>(layer->Transform(), record));
}

void MotionTrackerEditor::OnPickNode() {
    if (curExp_) return;
    auto root = OpenProject::Current().Root;
    if (!root) return;
    children_.clear();
    root->GetAllChildren(children_);
    op_ = std::make_shared<ExplorerData>();
    op_->Name = Extension::LocString("_motion_target");
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto leaf = std::make_shared<ExplorerData>();
        leaf->Name = (*it)->Name;
        if ((*it)->UIRT) leaf->Extra = (*it)->UIRT;
        op_->Subs.push_back(leaf);
    }
    op_->AssignParentRecursive();
    UILayout* layout = UILayout::Instance();
    Engine::SceneObject* where = layout && layout->PopupContainerProp ? layout->PopupContainerProp->Owner() : nullptr;
    if (!where) where = Owner()->Parent() ? Owner()->Parent() : Owner();
    UIExplorer* exp = UIExplorer::Load(where);
    if (!exp) return;
    curExp_ = exp;
    Engine::Handle<MotionTrackerEditor> self(this);
    exp->Activate(op_, [self](const std::string& path) {
        if (MotionTrackerEditor* e = self.Get()) e->OnClickTargetOption(path);
    });
}

void MotionTrackerEditor::ClosePicker() {
    if (UIExplorer* e = curExp_.Get()) e->Destroy();
    curExp_ = nullptr;
    op_.reset();
}

void MotionTrackerEditor::OnClickTargetOption(const std::string& path) {
    const std::string title = op_ ? op_->Name : Extension::LocString("_motion_target");
    ClosePicker();
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    const std::string wanted = lower(path);
    for (const auto& n : children_)
        if (n && lower(title + "/" + n->Name) == wanted) motionTarget_ = n;
    children_.clear();
    ShowTarget();
    Refresh();
    if (auto& reset = Ops::EditorHooks::Get().ResetUI) reset(OpenProject::Current().Context, true);
}

void MotionTrackerEditor::DoExit() { StopAnalyze(); }

// The progress bar and the menu follow a track that runs or ends by itself.
void MotionTrackerEditor::LateUpdate() {
    const bool tracking = Logic::TrackingUpdater::IsTracking();
    if (tracking || tracking != wasTracking_) Refresh();
    wasTracking_ = tracking;
}

} // namespace Quorvel::UI
