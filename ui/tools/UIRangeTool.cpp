/*
 * Draws a rectangle on the preview from a start and an end parameter, shifted by an optional
 * centre, and writes them back while a corner handle is dragged. Activation takes lines and
 * handles, looks up the parameters and ends in a refresh that places both. During a drag the
 * handle opens one edit, sends its screen points through SetCorner inside that edit, and refreshes
 * the tool from the stored values. The audio tool at the end shares just the base class and shows
 * spectrum bands.
 */
#include "ui/tools/UIRangeTool.h"

#include "core/Config.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "ui/curves/UIBands.h"
#include "ui/props/PropKinds.h"
#include "ui/kit/UIStyle.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIHandler.h"
#include "ui/kit/PressDrag.h"
#include "engine/scene/SceneObject.h"

namespace Quorvel::UI {

using Engine::UI::PointerEventData;
namespace TS = ToolSpace;

// ---------------------------------------------------------------- corner handle

void UIRangeToolHandler::Build(Engine::SceneObject& root) {
    root.AddComponent<UIRangeToolHandler>();
    ToolTemplates::Body(root, 44, 26, "SVG/square_handle", UIStyle::Instance().PaletteColor(3));
}

void UIRangeToolHandler::Refresh() {
    if (owner_) PlaceOnScreen(*this, owner_->Corner(Index));
}

void UIRangeToolHandler::Set(int, glm::vec2 pos) {
    if (owner_) edit_.Step([this, pos] { owner_->SetCorner(Index, pos); });
}

// A drag with another button than the primary one pans the view, as it does off the handles.
void UIRangeToolHandler::OnBeginDrag(PointerEventData& e) {
    // The number passed to PassToPan tells the phase of the gesture, 0 for begin, 1 for drag and 2
    // for end; when it returns true the pan has the event and the edit is left alone.
    if (!owner_ || owner_->PassToPan(e, 0)) return;
    // Both parameters join the edit, because corners 0 and 2 change one coordinate of each.
    if (owner_->Start() && owner_->End()) edit_.Begin({owner_->Start(), owner_->End()});
}

void UIRangeToolHandler::OnDrag(PointerEventData& e) {
    if (!owner_ || owner_->PassToPan(e, 1)) return;
    Set(e.pointerId, e.position);
    owner_->Refresh();
}

void UIRangeToolHandler::OnEndDrag(PointerEventData& e) {
    if (owner_ && !owner_->PassToPan(e, 2)) edit_.End();
}

// ---------------------------------------------------------------- the tool

glm::vec2 UIRangeTool::RangeCenter() const { return pcenter_ ? pcenter_->EvalVec2() : glm::vec2(0.0f); }

// Start is the top-left corner and end the bottom-right one, both relative to the centre. With
// start (-1, 1), end (1, -1) and centre (0.5, 0), corner 0 is (-1, -1) plus the centre, so (-0.5,
// -1) before the change to screen space.
glm::vec2 UIRangeTool::Corner(int index) const {
    const glm::vec2 s = pstart_ ? pstart_->EvalVec2() : glm::vec2(0.0f),
                    e = pend_ ? pend_->EvalVec2() : glm::vec2(0.0f);
    glm::vec2 n;
    switch (index) {
    case 0: n = {s.x, e.y}; break; // bottom-left
    case 1: n = s; break;          // top-left
    case 2: n = {e.x, s.y}; break; // top-right
    default: n = e; break;         // bottom-right
    }
    return TS::ToScreen(transform_, n + RangeCenter());
}

void UIRangeTool::SetCorner(int index, glm::vec2 screen) {
    if (!pstart_ || !pend_) return;
    // Takes off the centre that Corner adds, so that a corner written here is read back at the
    // same place.
    const glm::vec2 v = TS::ToValue(transform_, screen) - RangeCenter();
    glm::vec2 s = pstart_->EvalVec2(), e = pend_->EvalVec2();
    switch (index) {
    case 0:
        s.x = v.x;
        e.y = v.y;
        break;
    case 1: s = v; break;
    case 2:
        s.y = v.y;
        e.x = v.x;
        break;
    default: e = v; break;
    }
    pstart_->Set(s, true);
    pend_->Set(e, true);
}

void UIRangeTool::destroy() {
    ToolPool::ReleaseAll(handlers_);
    for (ToolLine& l : lines_) l.Destroy();
}

void UIRangeTool::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    // An activation may replace a running one, so the old handles and lines go first, or they
    // would pile up.
    destroy();
    Show(true);
    const bool isRoot = node.get() == OpenProject::Current().Root.get();
    for (ToolLine& l : lines_) {
        l = ToolLine::Create({"range_line", Config::Instance().LINE_WIDTH(), UIStyle::Instance().PaletteColor(3), true,
                              2.0f},
                             Owner());
        l.SetActive(!isRoot);
    }
    transform_ = TS::TransformFor(node.get(), data.get());
    for (int i = 0; i < 4; ++i)
        if (auto* h = ToolPool::Get<UIRangeToolHandler>("RangeToolHandler", Owner())) {
            h->Activate(this, i);
            handlers_.push_back(h);
        }
    if (data && IsKind(data.get(), "DataHumanClip")) {
        pstart_ = data->Get<Data::PVector2>("_human_clip_start");
        pend_ = data->Get<Data::PVector2>("_human_clip_end");
        pcenter_ = data->Get<Data::PVector2>("_human_clip_center");
    } else if (data) {
        pstart_ = data->Get<Data::PVector2>("_range/_start");
        pend_ = data->Get<Data::PVector2>("_range/_end");
        // The tool object is reused, so a centre left from a clip would shift this rectangle.
        pcenter_.reset();
    }
    Refresh();
}

void UIRangeTool::Refresh() {
    if (!HasLines()) return;
    for (UIRangeToolHandler* h : handlers_) h->Refresh();
    const glm::vec2 bl = Corner(0), tl = Corner(1), tr = Corner(2), br = Corner(3);
    lines_[0].Straight(bl, tl);
    lines_[1].Straight(tl, tr);
    lines_[2].Straight(tr, br);
    lines_[3].Straight(br, bl);
}

void UIRangeTool::Deactivate() {
    Show(false);
    destroy();
}

// ---------------------------------------------------------------- audio slot

void UIToolAudio::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    Show(true);
    // The bands are made on the first activation and kept, since Deactivate just hides the owner.
    if (!Bands) Bands = UIBands::Create(Owner());
    if (Bands) Bands->Activate(node, UIBands::BandCount);
}

void UIToolAudio::Refresh() {
    if (Bands) Bands->RefreshTool();
}

void UIToolAudio::Deactivate() { Show(false); }

} // namespace Quorvel::UI
