#include "ui/vision/MotionTrackerEditor.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFind.h"
#include "model/OpenProject.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "ui/shell/UIStyle.h"
#include "ui/shell/canvas/ShellWidgets.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/TrackingUpdater.h"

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
         {std::tuple{"TrackBtn", "_track_forward", 0.0f, 0.49f}, std::tuple{"ClearBtn", "_clear", 0.51f, 1.0f}}) {
        auto* b = ShellWidgets::TextButton(menu, name, Extension::LocString(key), nullptr);
        auto* r = RectOf(b->Owner());
        r->SetAnchors({x0, 0}, {x1, 1});
        r->SetSizeDelta({0, 0});
        r->SetAnchoredPosition({0, 0});
    }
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
    StatusImage = Engine::UI::FindComponent<Engine::UI::RawImage>(root, "StatusImage");
    Indicator = Engine::UI::FindComponent<Engine::UI::Image>(root, "StatusImage/Indicator");
    Engine::UI::BindButton(root, "Menu/TrackBtn", [this] { AnalyzeForward(); });
    Engine::UI::BindButton(root, "Menu/ClearBtn", [this] { ClearData(); });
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

void MotionTrackerEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, std::move(data));
    RectOf(Owner())->SetHeight(GetHeight());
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
    if (ClearBtn) ClearBtn->color = hasRecord ? UIStyle::Instance().PaletteColor(0) : kGrey;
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
            const int i = int(m->Time / duration * float(kStripWidth));
            if (i < 0 || i >= kStripWidth) continue;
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

void MotionTrackerEditor::DoExit() { StopAnalyze(); }

// The progress bar and the menu follow a track that runs or ends by itself.
void MotionTrackerEditor::LateUpdate() {
    const bool tracking = Logic::TrackingUpdater::IsTracking();
    if (tracking || tracking != wasTracking_) Refresh();
    wasTracking_ = tracking;
}

} // namespace Quorvel::UI
