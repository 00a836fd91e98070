/*
 * Turns pointer gestures over the preview into strokes that subclasses paint. A press decides
 * between painting and panning, and a drag then runs BeginStroke, PaintStroke and EndStroke across
 * its events, while a plain tap runs the three at once on release. Points go through transform_,
 * which Activate looks up, so a stroke needs an activated tool. The switch-off frame and the
 * prop's index are kept so that ReShowing can tell a panel refresh from a real change of prop.
 */
#include "ui/tools/UIBrushTool.h"

#include "core/Extension.h"
#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/playback/FetchManager.h"
#include "ui/kit/UIIcon.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/UIHandler.h"
#include "ui/kit/PressDrag.h"

namespace Quorvel::UI {

using Engine::UI::PointerEventData;

namespace {
// Compares by pointer, not by content; a null node, list or prop gives -1, as does a prop that is
// not in the list.
int IndexOf(const Logic::Node* node, const Data::NData* prop) {
    if (!node || !node->Props || !prop) return -1;
    for (size_t i = 0; i < node->Props->size(); ++i)
        if ((*node->Props)[i].get() == prop) return static_cast<int>(i);
    return -1;
}
} // namespace

void UIBrushTool::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

void UIBrushTool::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    // Overwrites the index ReShowing compares with, so a subclass has to ask ReShowing before it
    // calls this.
    propIndex_ = IndexOf(node.get(), data.get());
    Show(true);
    EnableSurface(true);
    // A stroke under way goes on: the panels re-show (and switch the tool on again) mid-stroke.
    transform_ = ToolSpace::TransformFor(node.get(), data.get());
}

void UIBrushTool::Deactivate() {
    // Stamped only when the tool was on, so a repeated call in a later frame does not pass for a
    // fresh switch-off.
    if (IsOn()) offFrame_ = Engine::Time::FrameCount();
    Show(false);
    HideToolMagnifier();
}

bool UIBrushTool::ReShowing(const NodePtr& node, const PropPtr& data) const {
    if (!data || node != node_ || !(IsOn() || offFrame_ == Engine::Time::FrameCount())) return false;
    // If an undo swaps the prop at index 2 for a copy, the pointers differ but both indices are 2,
    // so it counts as the same. The check for >= 0 keeps two failed lookups, -1 and -1, from
    // matching.
    return data == data_ || (propIndex_ >= 0 && IndexOf(node.get(), data.get()) == propIndex_);
}

glm::vec2 UIBrushTool::StrokePoint(glm::vec2 screen) const { return ToolSpace::ToValue(transform_, screen); }

void UIBrushTool::RedrawLayer() const {
    if (node_) node_->Draw(-1.0f, true);
}

void UIBrushTool::ClearFrameCache() {
    if (auto& fetch = OpenProject::Current().FetchMgr) fetch->Clear();
}

UIIcon* UIBrushTool::SwitchButton(int slot, const std::string& name, const std::string& svg, const std::string& textKey,
                                  Engine::UI::Label** text, std::function<void()> onClick) {
    // Slots run downwards from the top-left corner: slot 0 sits at y -44, slot 1 at -108.
    const glm::vec2 at(44.0f, -44.0f - 64.0f * static_cast<float>(slot));
    UIIcon* icon = ShellWidgets::IconWidget(Owner(), name, svg, {0, 1}, at, ShellWidgets::kIcon, std::move(onClick));
    Engine::UI::Label* label = ShellWidgets::Caption(Owner(), name + "Text", ShellWidgets::kSmall);
    label->SetText(Extension::LocString(textKey));
    auto* r = Engine::UI::RectOf(label->Owner());
    r->SetAnchors({0, 1}, {0, 1});
    r->SetPivot({0, 0.5f});
    r->SetSizeDelta({220, 30});
    r->SetAnchoredPosition(at + glm::vec2(36.0f, 0.0f));
    label->Owner()->SetActive(false);
    *text = label;
    return icon;
}

void UIBrushTool::ShowSwitch(UIIcon* icon, Engine::UI::Label* text, bool on) {
    if (icon) {
        icon->SetState(UIIcon::EState::Normal);
        if (icon->Icon) icon->Icon->color = on ? UIStyle::Instance().FrameColor1() : glm::vec4(1.0f);
    }
    if (text) text->Owner()->SetActive(on);
}

void UIBrushTool::OnPointerDown(PointerEventData& e) {
    dragged_ = false;
    // Remembered until release, so that letting go of another button paints no dab.
    panning_ = e.button != Engine::UI::PointerButton::Left;
    if (panning_) return;
    ShowToolMagnifier(e.position);
    OnPointerAt(e.position);
}

void UIBrushTool::OnBeginDrag(PointerEventData& e) {
    if (PassToPan(e, 0)) return;
    // The stroke starts where the pointer went down, not where it crossed the drag threshold; the
    // drag step that follows at once paints the way from there.
    const glm::vec2 p = StrokePoint(e.pressPosition);
    BeginStroke(node_ ? node_->LocalTime : 0.0f, p);
    dragged_ = true;
    // Dropped once per stroke, here; the drag steps only redraw the layer.
    ClearFrameCache();
}

void UIBrushTool::OnDrag(PointerEventData& e) {
    if (PassToPan(e, 1) || !dragged_) return;
    PaintStroke(StrokePoint(e.position), true);
    RedrawLayer();
    ShowToolMagnifier(e.position);
    OnPointerAt(e.position);
}

void UIBrushTool::OnEndDrag(PointerEventData& e) {
    if (PassToPan(e, 2) || !dragged_) return;
    EndStroke();
    AfterDraggedStroke();
}

void UIBrushTool::OnPointerUp(PointerEventData& e) {
    HideToolMagnifier();
    // OnEndDrag leaves dragged_ set until the next press, so a finished stroke gets no extra dab,
    // whichever of the two events comes first.
    if (panning_ || dragged_ || e.dragging) return;
    const glm::vec2 p = StrokePoint(e.position);
    BeginStroke(node_ ? node_->LocalTime : 0.0f, p);
    PaintStroke(p, false);
    EndStroke();
    ClearFrameCache();
    RedrawLayer();
}

} // namespace Quorvel::UI
