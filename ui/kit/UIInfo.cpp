/*
 * Fills, sizes and places a toast in one call, then hides it by the clock. Activate sets the text
 * before measuring it, because the box is built from that measurement. Update compares real time
 * with the start time Activate stored.
 */
#include "ui/kit/UIInfo.h"

#include "core/Config.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {
namespace {
constexpr float kPadX = 24, kPadY = 14, kMaxWidth = 520;
} // namespace

void UIInfo::OnCreated() {
    Widget::OnCreated();
    Text = Engine::UI::FindComponent<Engine::UI::Label>(Owner(), "Text");
}

bool UIInfo::Shown() const { return Owner()->ActiveSelf(); }

void UIInfo::Activate(glm::vec2 pos, const std::string& text, float duration, bool excludePc) {
    // Returns before touching anything, so a toast already on screen keeps its text and timer.
    if (excludePc && Env::IsPC()) return;
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling();
    duration_ = duration;
    startTime_ = RealTime();
    if (Text) {
        Text->SetText(Extension::LocString(text));
        Text->color = UIStyle::Instance().Front(0);
    }
    if (auto* bg = Owner()->GetComponent<Engine::UI::Image>())
        bg->color = UIStyle::Instance().DarkColor() * glm::vec4(1, 1, 1, 0.92f);

    // Centre of the pane as a share of the screen width: in landscape a RightShare of 0.6 gives
    // 0.3, or 0.7 in the mirrored layout.
    float a = 0.5f;
    if (Config::Instance().Orientation() == EOrientation::Landscape) {
        a = PanelFrame::RightShare() * 0.5f;
        if (PlayerConfig::LandscapeUILayout() != 0) a = 1.0f - a;
    }
    const glm::vec2 screen = Engine::UI::Canvas::ScreenSize();
    const glm::vec2 world(a * screen.x, pos.y + 0.06f * screen.y);
    // Size the box around the text, then centre it on the point.
    const glm::vec2 textSize = Text ? Text->MeasureText(kMaxWidth) : glm::vec2(0.0f);
    Engine::UI::RectTransform* r = Rect();
    r->SetPivot({0.5f, 0.5f});
    // A text of 100 by 20 gives a box of 148 by 48.
    r->SetSizeDelta({textSize.x + 2 * kPadX, textSize.y + 2 * kPadY});
    PlaceAtScreen(r, world);
}

void UIInfo::Deactivate() { Owner()->SetActive(false); }

void UIInfo::Update() {
    if (duration_ > 0 && RealTime() - startTime_ > duration_) Deactivate();
}

} // namespace Quorvel::UI
