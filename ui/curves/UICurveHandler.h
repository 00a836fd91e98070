#pragma once
// The graph objects of the full curve editor: a key handle per key with its two tangent
// handles, and a segment line per stretch of a channel's curve (the outer two dashed).
#include "engine/scene/Handle.h"
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class UiLineRenderer;
} // namespace Engine::UI
namespace Quorvel::Data {
class PKeyFrame;
}

namespace Quorvel::UI {

class UICurveEditor;
class UICurveHandler;

class UICurveCP : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    UICurveHandler* Handler = nullptr;
    Engine::UI::UiLineRenderer* Line = nullptr;

    int Dir() const;
    glm::vec2 CP() const;
    void SetCP(glm::vec2 v);
    UICurveCP* Opposite() const;

    void Init();
    void SetActive(bool flag);
    void Draw();
    void Destroy();

    // A tap on a tangent handle is not a tap on the graph.
    void OnPointerClick(Engine::UI::PointerEventData& e) { e.Use(); }
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    // The line's object as long as it exists (the editor's tree may be torn down first).
    Engine::Handle<Engine::SceneObject> lineObject_;
};

class UICurveHandler : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr const char* Template = "UI/Curve/Handler";
    static constexpr float Size = 16.0f;

    UICurveEditor* Editor = nullptr;
    std::shared_ptr<Data::PKeyFrame> KeyFrame;
    UICurveCP* CP0 = nullptr;
    UICurveCP* CP1 = nullptr;
    Engine::UI::Image* Frame = nullptr;
    Engine::UI::Image* Icon = nullptr;
    bool Selected = false, Hovered = false;
    glm::vec2 StartDragPos{0.0f};

    static void Build(Engine::SceneObject& root);

    void Init(UICurveEditor* editor, const std::shared_ptr<Data::PKeyFrame>& key,
              std::vector<UICurveHandler*>* handlers);
    UICurveHandler* Prev() const;
    UICurveHandler* Next() const;
    int Index() const;
    void Select(bool flag);
    void Hover(bool flag);
    void OnSelected();
    void OnHovered();
    void RefreshState();
    void ClampControlPoint(int dir);
    void Draw();
    void Hide(bool flag);
    void Destroy();
    // The handle's screen position as last drawn.
    glm::vec2 ScreenPos();
    bool IsShown() const;

    // A tap on a handle selects its key on release; it is not a tap on the graph.
    void OnPointerClick(Engine::UI::PointerEventData& e) { e.Use(); }
    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
    void OnDestroy() override;

private:
    void unsubscribe();

    std::vector<UICurveHandler*>* handlers_ = nullptr;
    std::shared_ptr<Data::PKeyFrame> subscribed_;
    int selectId_ = 0, hoverId_ = 0;
    bool dragged_ = false;
};

// One stretch of a channel's curve: segment 0 lies before the first key, segment n after the last.
class UICurveSeg {
public:
    UICurveSeg(int curveIndex, int segIndex, UICurveEditor* editor);
    ~UICurveSeg();
    UICurveSeg(const UICurveSeg&) = delete;
    UICurveSeg& operator=(const UICurveSeg&) = delete;

    Engine::UI::UiLineRenderer* Line = nullptr;
    UICurveEditor* Editor = nullptr;

    UICurveHandler* AP0() const;
    UICurveHandler* AP1() const;
    bool IsOuter() const { return lines_.empty(); }
    bool IsSelected() const { return selected_; }
    int CurveIndex() const { return curveIndex_; }

    void Draw();
    void DrawBoundBox(bool flag);
    void Select(bool flag);
    bool CheckClickOn(glm::vec2 pos) const;
    glm::vec4 GetBound() const;
    void Hide(bool flag);
    void Destroy();

private:
    int curveIndex_, segIndex_;
    bool selected_ = false, hide_ = false;
    std::vector<Engine::UI::UiLineRenderer*> lines_;
    // Every line's object as long as it exists (the editor's tree may be torn down first).
    std::vector<Engine::Handle<Engine::SceneObject>> objects_;
};

} // namespace Quorvel::UI
