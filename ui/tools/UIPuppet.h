#pragma once
// The puppet pins on the preview: a tap on the picture pins the mesh vertex nearest to it, a pin
// dragged moves (or keys) it, and a second tap on a selected pin within half a second removes
// it. The hint shows while the prop has no pins.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/tools/ToolPin.h"
#include "ui/tools/UIViewTool.h"
#include "ui/props/ParamEdit.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class BaseParam;
class DataPuppet;
class PVector2;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIPuppet;
class UIParamItem;

class UIPinHandler : public ToolPin {
public:
    static void Build(Engine::SceneObject& root);

    Engine::UI::Image* Circle = nullptr;
    Engine::UI::Image* Shadow = nullptr;
    Engine::UI::Label* IndexLabel = nullptr;

    void Activate(int index, std::shared_ptr<Data::PVector2> point, UIPuppet* view, UIParamItem* uiparam);
    bool Selected() const;
    void Select(bool flag) override;
    void Refresh();
    void SetData() override;
    void Deactivate();

private:
    bool hasTool() const override { return view_ != nullptr; }
    void deselectAll() override;
    void released(bool dragged) override;

    UIPuppet* view_ = nullptr;
    UIParamItem* uiParam_ = nullptr;
};

class UIPuppet : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr double kDoubleTap = 0.5;
    Engine::UI::Label* Tip = nullptr;

    void Build();
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    void RefreshTip();
    void SelectHandler(UIPinHandler& handler, bool dragged);
    void DeselectAll();
    void AddPoint(glm::vec2 pos, bool resetOri, glm::vec2 center);
    void DeletePoint(const std::shared_ptr<Data::PVector2>& pin);
    void ResetPinsName();
    // 0 deletes the first selected pin, 1 keys it at the current time.
    void OnClickHandleMenu(int item);

    Data::DataPuppet* Puppet() const;
    glm::vec2 ToScreen(glm::vec2 local) const;
    glm::vec2 ToLocal(glm::vec2 screen) const;
    const std::vector<UIPinHandler*>& Handlers() const { return handlers_; }

    void OnPointerDown(Engine::UI::PointerEventData&) { dragged_ = false; }
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    void releaseHandlers();
    // The "_pins" list and every pin: a structural edit renames the pins.
    std::vector<std::shared_ptr<Data::BaseParam>> undoList() const;

    std::vector<UIPinHandler*> handlers_;
    UIParamItem* listUI_ = nullptr;
    bool dragged_ = false;
};

} // namespace Quorvel::UI
