#include "ui/kit/Widget.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace Quorvel::UI {

double Widget::RealTime() { return Engine::UI::EventSystem::Current()->Now(); }

void Widget::RefreshCorners() {
    if (!rect_) rect_ = Engine::UI::RectOf(Owner());
    const auto world = rect_->WorldCorners();
    for (int i = 0; i < 4; ++i) corners_[i] = glm::vec2(world[i]);
    size_ = glm::vec2(corners_[3].x - corners_[0].x, corners_[1].y - corners_[0].y);
}

Engine::UI::RectTransform* Widget::Rect() {
    if (!rect_) RefreshCorners();
    return rect_;
}

glm::vec2 Widget::Center() const { return {BL().x + (BR().x - BL().x) / 2.0f, BR().y - (BR().y - TL().y) / 2.0f}; }

bool Widget::ContainsPoint(glm::vec2 p) const {
    return BL().x <= p.x && p.x <= BR().x && BL().y <= p.y && p.y <= TR().y;
}

Engine::UI::UiRect Widget::GetWorldBound() const { return {BL().x, BL().y, size_.x, size_.y}; }

float Widget::GetLayoutHeight() { return Owner()->ActiveInHierarchy() ? Rect()->Height() : 0.0f; }

void PlaceAtScreen(Engine::UI::RectTransform* rect, glm::vec2 screen) {
    Engine::UI::RectTransform* parent = rect->ParentRect();
    rect->SetAnchors({0, 0}, {0, 0});
    glm::vec2 local = screen;
    if (parent && parent->ScreenToLocal(screen, local)) local -= parent->Rect().Min();
    rect->SetAnchoredPosition(local);
}

float CanvasScaleOf(const Engine::SceneObject* object) {
    auto* canvas = object ? object->GetComponentInParent<Engine::UI::Canvas>() : nullptr;
    Engine::UI::Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    const float s = root ? root->ScaleFactor() : 1.0f;
    return s > 0.0f ? s : 1.0f;
}

} // namespace Quorvel::UI
