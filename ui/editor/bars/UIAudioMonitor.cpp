/*
 * Draws a two-channel level meter. Every LateUpdate takes a pair of levels from the audio sampler,
 * advance turns each into a bar level and a slower held peak, and show writes these to the images.
 * Create must build the component, because show uses the four images without null checks.
 */
#include "ui/editor/bars/UIAudioMonitor.h"
#include "model/OpenProject.h"

#include "core/AppServices.h"
#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "media/audio/AudioSampler.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {
constexpr float kBarHeight = 8.0f, kGap = 4.0f;

Image* bar(SceneObject* parent, const std::string& name, float y, const glm::vec4& color, float height) {
    SceneObject* o = CreateUiObject(name, parent);
    RectTransform* r = RectOf(o);
    // Anchored across the parent's width with a zero width delta, so the strip follows the
    // parent's size.
    r->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(1.0f, 0.5f));
    r->SetPivot(glm::vec2(0.0f, 0.5f));
    r->SetSizeDelta(glm::vec2(0.0f, height));
    r->SetAnchoredPosition(glm::vec2(0.0f, y));
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = false;
    return img;
}
} // namespace

UIAudioMonitor* UIAudioMonitor::Create(SceneObject* parent) {
    SceneObject* o = CreateUiObject("AudioMonitor", parent);
    auto* m = o->AddComponent<UIAudioMonitor>();
    // (8 + 4) / 2 puts the strips' centres at 6 and -6, which leaves the gap of 4 between them.
    const float yL = (kBarHeight + kGap) / 2.0f, yR = -yL;
    bar(o, "TrackL", yL, ShellColors::Bar(), kBarHeight);
    bar(o, "TrackR", yR, ShellColors::Bar(), kBarHeight);
    m->barL_ = bar(o, "MonitorL", yL, ShellColors::Accent(), kBarHeight);
    m->barR_ = bar(o, "MonitorR", yR, ShellColors::Accent(), kBarHeight);
    m->heldL_ = bar(o, "MonitorBackL", yL, ShellColors::Front(), kBarHeight);
    m->heldR_ = bar(o, "MonitorBackR", yR, ShellColors::Front(), kBarHeight);
    m->show();
    return m;
}

// A higher peak is taken at once; otherwise the bar falls by 1 per second and the held peak by
// 0.4. From 0.8 with no sound and a dt of 0.1 they drop to 0.7 and 0.76.
void UIAudioMonitor::advance(float peak, float dt, float& bar, float& held) {
    bar = bar < peak ? peak : bar - dt;
    held = held < peak ? peak : held - 0.4f * dt;
    bar = std::clamp(bar, 0.0f, 1.0f);
    held = std::clamp(held, 0.0f, 1.0f);
}

void UIAudioMonitor::UpdatePeakL(float peak, float dt) { advance(peak, dt, curPeakL_, curPeakLB_); }
void UIAudioMonitor::UpdatePeakR(float peak, float dt) { advance(peak, dt, curPeakR_, curPeakRB_); }

void UIAudioMonitor::show() {
    const float width = RectOf(Owner())->Width();
    // Turns the full-width strip into a tick 2 units wide, placed from the left edge and keeping
    // its y. The square root spreads out quiet levels: 0.25 sits at half the width.
    auto place = [width](Image* marker, float level) {
        RectTransform* r = marker->Rect();
        r->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(0.0f, 0.5f));
        r->SetSizeDelta(glm::vec2(2.0f, kBarHeight));
        r->SetAnchoredPosition(glm::vec2(std::sqrt(level) * width, r->AnchoredPosition().y));
    };
    barL_->fillAmount = std::sqrt(curPeakL_);
    barR_->fillAmount = std::sqrt(curPeakR_);
    place(heldL_, curPeakLB_);
    place(heldR_, curPeakRB_);
    Canvas::MarkDirty();
}

void UIAudioMonitor::LateUpdate() {
    float left = 0.0f, right = 0.0f;
    Logic::AudioSampler* sampler = AppServices::Get().AudioSampler();
    // No sampler or no levels to take counts as silence, so the meter falls back instead of
    // freezing.
    if (!sampler || !sampler->TakeLevels(left, right)) left = right = 0.0f;
    const float dt = Engine::Time::DeltaTime();
    const float before = curPeakL_ + curPeakR_ + curPeakLB_ + curPeakRB_;
    UpdatePeakL(left, dt);
    UpdatePeakR(right, dt);
    // The levels are clamped to 0 or more, so a zero sum means all are zero. Testing the earlier
    // sum too draws the frame that reaches zero; after that an idle meter costs no redraw.
    if (before > 0.0f || curPeakL_ + curPeakR_ + curPeakLB_ + curPeakRB_ > 0.0f) show();
}

} // namespace Quorvel::UI
