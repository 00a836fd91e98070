#pragma once
// One point of the path editor with its two tangent handles. The point handle selects on a
// tap, deletes on a second tap within half a second, closes an open path when it is the first
// point, and moves every selected point with it; a tangent handle pulls its tangent, the
// opposite one following for a Bezier point.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/tools/ToolLine.h"

#include <memory>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class PEnum;
class PVector2;
struct ParamSetResult;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIPathEditor;
class UIPathHandler;
class UIParamItem;

class UIPathCP : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    UIPathHandler* Handler = nullptr;

    int Dir() const;
    UIPathCP* Opposite() const;
    const std::shared_ptr<Data::PVector2>& CP() const { return cp_; }
    int HandleType() const { return handleType_; }
    bool Shown() const;

    void Init(bool shown, std::shared_ptr<Data::PVector2> cp);
    void SetHandle(int type, bool reset);
    void Refresh();
    // Writes the tangent from the handle's screen position.
    void UpdateData();
    void Draw();
    void Destroy();
    void Show(bool flag);

    void OnPointerDown(Engine::UI::PointerEventData&) {}
    void OnPointerUp(Engine::UI::PointerEventData&) {}
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    std::shared_ptr<Data::PVector2> cp_;
    int handleType_ = 0;
    ToolLine line_;
};

class UIPathHandler : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static void Build(Engine::SceneObject& root);

    UIPathEditor* Editor = nullptr;
    std::shared_ptr<Data::PVector2> Point;
    std::shared_ptr<Data::PVector2> _cp0, _cp1;
    std::shared_ptr<Data::PEnum> handleType_;
    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Label* Label = nullptr;
    UIPathCP* CP0 = nullptr;
    UIPathCP* CP1 = nullptr;
    int Index = 0;
    bool Selected = false;
    double LastClickedTime = -99.0;

    void Activate(UIPathEditor* editor, int index, std::shared_ptr<Data::PVector2> point,
                  std::shared_ptr<Data::PEnum> handleType, std::shared_ptr<Data::PVector2> cp0,
                  std::shared_ptr<Data::PVector2> cp1, UIParamItem* uiParam);
    void Select(bool flag);
    void Refresh();
    void Draw();
    void BeginMove();
    // Writes the point from its start position plus `delta` (screen pixels).
    Data::ParamSetResult MoveHandler(glm::vec2 delta);
    void Destroy();
    glm::vec2 Position();
    int Type() const;

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    UIParamItem* uiParam_ = nullptr;
    bool dragged_ = false;
    bool triggerClosed_ = false;
    glm::vec2 startMovePos_{0.0f};
};

} // namespace Quorvel::UI
