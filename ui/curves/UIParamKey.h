#pragma once
// The marker of one key on a key strip (editable: selects on press, moves the play head to its
// key on release, drags with frame rounding and snapping keeping the neighbouring Bezier handles
// in proportion) or on a clip row (a small read-only preview). It redraws through the key's
// selection and hover callbacks, so every view of a key agrees.
#include "engine/scene/Handle.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiPool.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
}
namespace Quorvel::Data {
class PKeyFrame;
}

namespace Quorvel::UI {

class UIParamTimeLine;

class UIParamKey : public Widget, public Engine::UI::IPoolable {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    enum class EType { Editable = 0, TimeLineSubPreview = 1 };
    static constexpr const char* Template = "UI/Prop/Param/ParamKey";
    static constexpr float Size = 18.0f;

    Engine::UI::Image* Type = nullptr; // mark of a key whose segment is not linear
    Engine::UI::Image* Frame = nullptr;
    Engine::UI::Image* Icon = nullptr;
    Engine::UI::Image* ShadowBox = nullptr;
    Engine::UI::RectTransform* ShadowCollider = nullptr;

    std::shared_ptr<Data::PKeyFrame> PK;
    bool Selected = false, Hovered = false;

    // Every marker now shown, in any strip (UICanvasApp.GetAllUIKeyFrames).
    static const std::vector<UIParamKey*>& Shown();
    static void DeselectAll();

    // `subItem` is the clip row that shows a preview marker (its height sizes the mark).
    void Activate(EType type, UIParamTimeLine* owner, const std::shared_ptr<Data::PKeyFrame>& pk,
                  Widget* subItem = nullptr);
    void Select(bool flag);
    void Hover(bool flag);
    void OnSelected();
    void OnHovered();
    void UpdateShadowPos();
    // The world position of the marker's centre.
    glm::vec2 WorldPos();

    void BeginMove(glm::vec2 pos);
    float Snaped(glm::vec2 delta);
    void Move(glm::vec2 delta);

    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
    void OnRelease() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Build(Engine::SceneObject& root);

private:
    void unregister();
    void scalePreview();
    // The fraction of the key's layer at the strip position of screen x (frame-rounded); `width`
    // gets the viewport width in the key layer's time.
    float fractionAt(float x, float* width);

    EType type_ = EType::Editable;
    UIParamTimeLine* owner_ = nullptr;
    Engine::Handle<Widget> subItem_;
    std::shared_ptr<Data::PKeyFrame> subscribed_;
    int selectId_ = 0, hoverId_ = 0;
    bool dragged_ = false;
    // Shift or Ctrl held at the press: the click adds the key to the selection or takes it out.
    bool adding_ = false, wasSelected_ = false;
    glm::vec2 startMovePos_{0.0f};
    float ppcp1_ = 0, ppcp0_ = 0, pncp1_ = 0, pncp0_ = 0;
};

} // namespace Quorvel::UI
