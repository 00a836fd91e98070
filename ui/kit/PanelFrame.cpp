/*
 * Answers layout questions from one shared frame object and one borrowed metrics pointer, falling
 * back to defaults or the caller's canvas root when those are unset. The metrics are not copied,
 * so a layout must call ForgetLayout before they are destroyed.
 */
#include "ui/kit/PanelFrame.h"

#include "core/Config.h"
#include "engine/prefs/Prefs.h"

#include <algorithm>

namespace Quorvel::UI {
namespace {
constexpr const char* kLeftDataKey = "UILEFTDATA";

Engine::SceneObject* CanvasRootOf(Engine::SceneObject* from) {
    while (from && from->Parent()) from = from->Parent();
    return from;
}
} // namespace

PanelFrame& PanelFrame::Get() {
    static PanelFrame frame;
    return frame;
}

const PanelMetrics& PanelFrame::Metrics() {
    static const PanelMetrics defaults;
    return metrics_ ? *metrics_ : defaults;
}

void PanelFrame::SetLayout(const PanelMetrics* metrics) { metrics_ = metrics; }

void PanelFrame::ForgetLayout(const PanelMetrics* metrics) {
    // When another layout has already set its metrics, a late call from the old one leaves the new
    // metrics and pop-up containers alone.
    if (metrics_ != metrics) return;
    metrics_ = nullptr;
    // The pop-up containers are the layout's: they go with it.
    Get().PopupContainerProp = nullptr;
    Get().PopupContainerNode = nullptr;
}

bool PanelFrame::Landscape() { return Config::Instance().Orientation() == EOrientation::Landscape; }

Engine::SceneObject* PanelFrame::ShownRoot() {
    Engine::SceneObject* root = Get().Root.Get();
    return root && root->ActiveSelf() ? root : nullptr;
}

Engine::SceneObject* PanelFrame::PopupLayer(Engine::SceneObject* from) {
    // A live helper is not enough: under a hidden root the pop-up would be hidden too.
    if (Engine::UI::RectTransform* helper = Get().Helper.Get(); helper && ShownRoot()) return helper->Owner();
    return CanvasRootOf(from);
}

Engine::SceneObject* PanelFrame::PropPopupParent(Engine::SceneObject* from) {
    if (Engine::UI::RectTransform* r = Get().PopupContainerProp.Get()) return r->Owner();
    return CanvasRootOf(from);
}

float PanelFrame::PaneSplit() {
    // Zero makes RightShare come out as 1 in portrait, whatever split is stored.
    if (!Landscape()) return 0.0f;
    return Engine::Prefs::GetFloat(kLeftDataKey, DEFAULT_LEFT_DATA);
}

void PanelFrame::SetPaneSplit(float v) {
    // A split of 2000 is stored as 1420, and one of 100 as 450.
    Engine::Prefs::SetFloat(kLeftDataKey, std::clamp(v, MIN_LEFT_DATA, MAX_LEFT_DATA));
}

} // namespace Quorvel::UI
