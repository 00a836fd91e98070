#pragma once
// The scroll-wheel number: a strip of ticks dragged sideways, a fixed centre that reads the
// value and a marker where the starting value lies. A fling keeps turning for a moment, a
// release near the start snaps onto it, and a double tap returns to it.
#include "engine/ui/EventHandlers.h"
#include "mini/MINIScroll.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class PFloat;
}
namespace Quorvel::MINI {
class MINIParamFloat;
}

namespace Quorvel::UI {

class UIMINIParamScroll : public Widget, public Engine::UI::IScrollHandler {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr float Height = 120.0f;

    // A hidden wheel under `parent`, as wide as it, `Height` high.
    static UIMINIParamScroll* Create(Engine::SceneObject* parent);
    // For a wheel too narrow for its name beside a centred value (the player's crop wheels): the
    // value reads at the right end and the name takes the room left of it.
    void PlaceValueRight();

    Engine::SceneObject* Group = nullptr;
    Engine::UI::Image* Ori = nullptr;
    Engine::UI::Label* Name = nullptr;
    Engine::UI::Label* ValueText = nullptr;

    void Activate(std::shared_ptr<MINI::MINIParamFloat> minifloat, int id, std::function<void()> dragCB);
    void Refresh();
    bool Flinging() const { return fling_.on; }
    int TickCount() const { return static_cast<int>(units_.size()); }
    const MINI::MINIParamFloat* Float() const { return minifloat_.get(); }

    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
    void OnScroll(Engine::UI::PointerEventData& e) override;
    void LateUpdate() override;

private:
    Data::PFloat* P() const;
    void Set(float v);
    bool Clamps() const;

    std::shared_ptr<MINI::MINIParamFloat> minifloat_;
    int id_ = 0;
    std::function<void()> dragCB_;
    std::vector<Engine::UI::Image*> units_;
    glm::vec2 startDragPos_{0.0f};
    float startValue_ = 0.0f;
    double startDragTime_ = 0.0;
    MINI::MINIScroll::Fling fling_;
};

} // namespace Quorvel::UI
