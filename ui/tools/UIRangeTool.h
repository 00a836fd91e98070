#pragma once
// The range rectangle of the repeat-tile and human-clip props: four dashed edges and a handle on
// each corner; dragging a corner moves the two edges that meet there. Also the view region's audio
// slot, which shows the audio spectrum bands of the layer and edits nothing.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/tools/ToolLine.h"
#include "ui/tools/ToolPlaceHandle.h"
#include "ui/tools/UIViewTool.h"
#include "ui/props/ParamEdit.h"

#include <array>
#include <memory>
#include <vector>

namespace Quorvel::Data {
class DataTransform;
class PVector2;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIRangeTool;
class UIBands;

// At corner Index: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
class UIRangeToolHandler : public ToolPlaceHandle<UIRangeToolHandler, UIRangeTool> {
public:
    static void Build(Engine::SceneObject& root);

    void Refresh();
    void Set(int pointerId, glm::vec2 pos);

    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
};

class UIRangeTool : public UIViewTool {
public:
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

    glm::vec2 RangeCenter() const;
    // The corners on screen, and writing one from a screen point.
    glm::vec2 Corner(int index) const;
    void SetCorner(int index, glm::vec2 screen);
    const std::shared_ptr<Data::PVector2>& Start() const { return pstart_; }
    const std::shared_ptr<Data::PVector2>& End() const { return pend_; }
    const std::vector<UIRangeToolHandler*>& Handlers() const { return handlers_; }
    const std::array<ToolLine, 4>& Lines() const { return lines_; }
    bool HasLines() const { return lines_[0].Exists(); }

private:
    void destroy();

    std::array<ToolLine, 4> lines_;
    Data::DataTransform* transform_ = nullptr;
    std::vector<UIRangeToolHandler*> handlers_;
    std::shared_ptr<Data::PVector2> pstart_, pend_, pcenter_;
};

class UIToolAudio : public UIViewTool {
public:
    UIBands* Bands = nullptr;

    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
};

} // namespace Quorvel::UI
