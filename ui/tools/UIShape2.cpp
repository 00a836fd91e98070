/*
 * Edits shapes on the preview through handles and picks the editor that fits the shape type.
 * Shape2Frame converts between parameters and screen points, through the shape's view and then the
 * node's transform. The point tools pair handles with points by index; a drag opens an edit,
 * writes in steps and closes it. The main tool shuts the previous editors before it opens the
 * next, and sends polygons, pen paths and paint to editors that belong to the region. The emitter
 * tool borrows the same path editor.
 */
#include "ui/tools/UIShape2.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/shapes/DataShape2.h"
#include "props/shapes/views/ViewShape.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "ui/props/ParamEdit.h"
#include "ui/props/PropKinds.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIBoundViewer.h"
#include "ui/tools/UIPainter.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UIShape.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>

namespace Quorvel::UI {

using Engine::UI::PointerEventData;

// ---------------------------------------------------------------- frame

Shapes::ViewShape* Shape2Frame::ViewOf(const Data::NData* prop) {
    // The cast gives null for a null prop as well as for one of another kind, so Place and Write
    // need just the one test of the view.
    auto* s = dynamic_cast<const Data::DataShape2*>(prop);
    return s ? s->GetView() : nullptr;
}

// Goes from the parameter to the view's position and from there through the node's transform;
// without a transform the view's position is used as it is. On false, screen is left untouched, so
// a caller must not use it.
bool Shape2Frame::Place(const Data::NData* prop, Data::PVector2& point, glm::vec2& screen) {
    Shapes::ViewShape* view = ViewOf(prop);
    if (!view) return false;
    auto* t = ToolSpace::TransformFor(prop ? dynamic_cast<Logic::Node*>(prop->Node) : nullptr, prop);
    const glm::vec2 w = view->GetWPos(point);
    screen = t ? t->ToWorld(w) : w;
    return true;
}

// Undoes Place in reverse order, the transform first and the view second. The two must stay in
// step, or a handle would jump away from the pointer at the next refresh.
bool Shape2Frame::Write(const Data::NData* prop, Data::PVector2& point, glm::vec2 screen) {
    Shapes::ViewShape* view = ViewOf(prop);
    if (!view) return false;
    auto* t = ToolSpace::TransformFor(prop ? dynamic_cast<Logic::Node*>(prop->Node) : nullptr, prop);
    view->SetWpos(glm::vec3(t ? t->ToLocal(screen) : screen, 0.0f), point);
    return true;
}

// ---------------------------------------------------------------- centre

void UIShape2Center::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    // May be null when the prop lacks the parameter; Refresh and write test for that, and the
    // marker then stays where it is.
    center_ = data ? data->Get<Data::PVector2>("_shape_center") : nullptr;
    takeMarker();
    Show(true);
    EnableSurface(true);
    Refresh();
}

void UIShape2Center::Refresh() {
    glm::vec2 s;
    if (handler_ && center_ && Shape2Frame::Place(data_.get(), *center_, s)) handler_->Place(s);
}

void UIShape2Center::write() {
    // The value is taken from the handle, so the handle has to be moved before this runs.
    if (handler_ && center_) Shape2Frame::Write(data_.get(), *center_, handler_->Position());
}


// ---------------------------------------------------------------- fixed points

void UIShape2Points::Initialize(std::vector<std::shared_ptr<Data::PVector2>> points) {
    // Handles from an earlier set go back first, because handle i must stand for point i. A null
    // point keeps its slot: Refresh skips it and drags on its handle do nothing, while the others
    // stay matched.
    ToolPool::ReleaseAll(handlers_);
    points_ = std::move(points);
    for (size_t i = 0; i < points_.size(); ++i)
        if (auto* h = ToolPool::Get<UIHandler>("Rot2", Owner())) {
            h->Activate(this, true);
            handlers_.push_back(h);
        }
    Refresh();
}

std::shared_ptr<Data::PVector2> UIShape2Points::pointOf(const UIHandler& h) const {
    for (size_t i = 0; i < handlers_.size() && i < points_.size(); ++i)
        if (handlers_[i] == &h) return points_[i];
    return nullptr;
}

void UIShape2Points::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    // Leaves the tool without handles until Initialize supplies the points.
    ToolPool::ReleaseAll(handlers_);
    Show(true);
    dragged_ = false;
}

void UIShape2Points::Refresh() {
    for (size_t i = 0; i < handlers_.size() && i < points_.size(); ++i) {
        glm::vec2 s;
        // A point that cannot be placed leaves its handle where it was.
        if (points_[i] && Shape2Frame::Place(data_.get(), *points_[i], s)) handlers_[i]->Place(s);
    }
}

void UIShape2Points::OnBeginDragHandler(UIHandler& h, PointerEventData&) {
    if (auto p = pointOf(h)) {
        dragged_ = true;
        edit_.Begin(p);
    }
}

void UIShape2Points::OnDragHandler(UIHandler& h, PointerEventData& e) {
    auto p = pointOf(h);
    if (!p) return;
    dragged_ = true;
    // The handle moves first, since the step below reads the value from its position.
    h.Place(e.position);
    edit_.Step([this, p, &h] { Shape2Frame::Write(data_.get(), *p, h.Position()); });
}

void UIShape2Points::OnEndDragHandler(UIHandler& h, PointerEventData&) {
    if (!pointOf(h)) return;
    dragged_ = false;
    edit_.End();
}

void UIShape2Points::Deactivate() {
    Show(false);
    ToolPool::ReleaseAll(handlers_);
}

// ---------------------------------------------------------------- polyline

void UIShape2PolylinHandler::Build(Engine::SceneObject& root) {
    auto* h = root.AddComponent<UIShape2PolylinHandler>();
    h->Icon = ToolTemplates::Body(root, 44, 28, "SVG/disc", {1.0f, 1.0f, 1.0f, 1.0f});
}

// The handle just reports the time of its release; the tool compares it with the last one to find
// a double tap.
void UIShape2PolylinHandler::OnPointerUp(PointerEventData&) {
    if (Poly) Poly->Released(*this, Widget::RealTime());
}

void UIShape2PolyPoints::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

// Takes one handle for an entry in the point list. A null list gives no handles, and the colours,
// which may be missing, have no handles of their own.
void UIShape2PolyPoints::Initialize(std::shared_ptr<Data::PList> points, std::shared_ptr<Data::PList> colors) {
    ToolPool::ReleaseAll(handlers_);
    points_ = std::move(points);
    colors_ = std::move(colors);
    const size_t n = points_ ? points_->List.size() : 0;
    for (size_t i = 0; i < n; ++i)
        if (auto* h = ToolPool::Get<UIShape2PolylinHandler>("Polyline", Owner())) {
            h->Activate(this, true);
            // Without this link the handle's releases would not reach the tool and a double tap
            // could not delete the point.
            h->Poly = this;
            handlers_.push_back(h);
        }
    Refresh();
}

void UIShape2PolyPoints::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    ToolPool::ReleaseAll(handlers_);
    Show(true);
    EnableSurface(true);
    dragged_ = false;
    // Forgets the last release, so that one made on an earlier prop cannot pair with the first
    // release on this one.
    lastClickTime_ = 0.0;
}

void UIShape2PolyPoints::Refresh() {
    if (!points_) return;
    for (size_t i = 0; i < handlers_.size() && i < points_->List.size(); ++i) {
        auto p = std::dynamic_pointer_cast<Data::PVector2>(points_->List[i]);
        glm::vec2 s;
        if (p && Shape2Frame::Place(data_.get(), *p, s)) handlers_[i]->Place(s);
    }
}

void UIShape2PolyPoints::renumber() {
    // Names follow the order in the list. After point1 is removed from point0, point1 and point2,
    // the last one is renamed to point1.
    for (size_t i = 0; points_ && i < points_->List.size(); ++i) points_->List[i]->Name = "point" + std::to_string(i);
    for (size_t i = 0; colors_ && i < colors_->List.size(); ++i) colors_->List[i]->Name = "color" + std::to_string(i);
}

// Holds the two lists and their entries, because adding or removing a point changes the lists and
// renumber then renames the entries.
std::vector<std::shared_ptr<Data::BaseParam>> UIShape2PolyPoints::undoList() const {
    std::vector<std::shared_ptr<Data::BaseParam>> out{points_, colors_};
    for (const auto& l : {points_, colors_})
        if (l) out.insert(out.end(), l->List.begin(), l->List.end());
    return out;
}

void UIShape2PolyPoints::OnPointerUp(PointerEventData& e) {
    // A release counts as a tap on the picture if no drag came before it; otherwise the end of a
    // drag would add a point.
    if (dragged_ || e.dragging || !points_ || e.button != Engine::UI::PointerButton::Left) return;
    const glm::vec2 at = e.position;
    ParamEdit::Apply(undoList(), [this, at] {
        // The start value of 0.5 is replaced by the tapped place in the next statement, and stands
        // just when the shape has no view to convert it.
        auto p = std::make_shared<Data::PVector2>("point", glm::vec2(0.5f), glm::vec2(-10.0f), glm::vec2(10.0f),
                                                  data_.get());
        Shape2Frame::Write(data_.get(), *p, at);
        points_->Add(p);
        // A white colour goes in with the point, so that point i and colour i keep belonging
        // together.
        if (colors_)
            colors_->Add(std::make_shared<Data::PColor>("color", Data::Color(1, 1, 1, 1), nullptr, data_.get()));
        renumber();
    });
    ResetPanels();
}

void UIShape2PolyPoints::Released(UIHandler& h, double clickTime) {
    const double last = lastClickTime_;
    // Stored before the test, so a release that comes too late to complete a pair starts a new
    // one.
    lastClickTime_ = clickTime;
    if (clickTime - last >= kDoubleRelease || !points_) return;
    const auto it = std::find(handlers_.begin(), handlers_.end(), &h);
    if (it == handlers_.end()) return;
    // The place of the handle is also the place of its point and colour, so one index removes the
    // matching entries from both lists.
    const size_t i = static_cast<size_t>(it - handlers_.begin());
    ParamEdit::Apply(undoList(), [this, i] {
        points_->RemoveAt(i);
        if (colors_) colors_->RemoveAt(i);
        renumber();
    });
    ResetPanels();
}

void UIShape2PolyPoints::OnBeginDragHandler(UIHandler& h, PointerEventData&) {
    const auto it = std::find(handlers_.begin(), handlers_.end(), &h);
    if (it == handlers_.end() || !points_) return;
    dragged_ = true;
    edit_.Begin(points_->List[static_cast<size_t>(it - handlers_.begin())]);
}

void UIShape2PolyPoints::OnDragHandler(UIHandler& h, PointerEventData& e) {
    const auto it = std::find(handlers_.begin(), handlers_.end(), &h);
    if (it == handlers_.end() || !points_) return;
    dragged_ = true;
    h.Place(e.position);
    // An entry that is not a 2D point gives null; the handle still follows the pointer, but
    // nothing is written.
    auto p = std::dynamic_pointer_cast<Data::PVector2>(points_->List[static_cast<size_t>(it - handlers_.begin())]);
    edit_.Step([this, p, &h] {
        if (p) Shape2Frame::Write(data_.get(), *p, h.Position());
    });
}

void UIShape2PolyPoints::OnEndDragHandler(UIHandler&, PointerEventData&) {
    dragged_ = false;
    edit_.End();
}

void UIShape2PolyPoints::OnBeginDrag(PointerEventData& e) {
    // A drag on the picture that does not pan still sets the flag, so that its release adds no
    // point.
    if (!PassToPan(e, 0)) dragged_ = true;
}
void UIShape2PolyPoints::OnDrag(PointerEventData& e) {
    if (!PassToPan(e, 1)) dragged_ = true;
}
void UIShape2PolyPoints::OnEndDrag(PointerEventData& e) {
    if (!PassToPan(e, 2)) dragged_ = false;
}

void UIShape2PolyPoints::Deactivate() {
    Show(false);
    ToolPool::ReleaseAll(handlers_);
}

// ---------------------------------------------------------------- the tool

namespace {
// Makes a sub-tool on a child object that fills the owner and stays inactive until the tool is
// activated.
template <class T>
T* Sub(UIViewTool& owner, const char* name) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject(name, owner.Owner());
    Engine::UI::RectOf(o)->StretchToParent();
    auto* t = o->AddComponent<T>();
    // The pointer is copied here once, so the owner's region must be set before Build runs.
    t->Region = owner.Region;
    o->SetActive(false);
    return t;
}
} // namespace

void UIShape2::Build() {
    Center = Sub<UIShape2Center>(*this, "Center");
    Points = Sub<UIShape2Points>(*this, "Points");
    PolyPoints = Sub<UIShape2PolyPoints>(*this, "PolyPoints");
}

void UIShape2::DeactivateEditor() {
    // The list type is spelled out because the three pointers have different types, from which a
    // plain braced list could not be deduced.
    for (UIViewTool* t : std::initializer_list<UIViewTool*>{Center, Points, PolyPoints})
        if (t) t->Deactivate();
    if (Region && Region->PathEditor) Region->PathEditor->Deactivate();
    if (Region && Region->PaintTool) Region->PaintTool->Deactivate();
}

void UIShape2::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    activated_ = true;
    Show(true);
    // The shape type may have changed since the last activation, so the old editor closes before
    // the new one is chosen. If there is no data, the tool then stops with the editors off.
    DeactivateEditor();
    if (!data) return;
    const std::string type = UIShape::ShapeType(*data);
    auto vec = [&](const char* key) { return data->Get<Data::PVector2>(key); };
    if (type == "_Disc" || type == "_Rectangle" || type == "_RegularPolygon") {
        Center->Activate(node, data, prop);
    } else if (type == "_Line" || type == "_Triangle" || type == "_Quad") {
        // Activate has to come before Initialize: it drops the old handles, and it takes the prop
        // through which Initialize places the new ones.
        Points->Activate(node, data, prop);
        if (type == "_Line") Points->Initialize({vec("_start_pos_line"), vec("_end_pos_line")});
        else if (type == "_Triangle") Points->Initialize({vec("A"), vec("B"), vec("C")});
        else Points->Initialize({vec("_quad_A"), vec("_quad_B"), vec("_quad_C"), vec("_quad_D")});
    } else if (type == "_Polygon") {
        // A polygon keeps its corners in a parameter list rather than in a path, so the setup is
        // filled field by field. Without that list the path editor stays closed.
        UIPathEditor::Setup s;
        s.data = data;
        s.prop = prop;
        s.node = node;
        s.points = data->Get<Data::PList>("_polygon_points");
        s.view = Shape2Frame::ViewOf(data.get());
        if (Region && Region->PathEditor && s.points) Region->PathEditor->Activate(s);
    } else if (type == "_Polyline") {
        PolyPoints->Activate(node, data, prop);
        PolyPoints->Initialize(data->Get<Data::PList>("_polyline_points"), data->Get<Data::PList>("_polyline_colors"));
    } else if (type == "_PenTool") {
        auto path = data->Get<Data::PPath>("_shape_path");
        // The cast may give null; the path editor is then set up without vector graphics.
        auto* s2 = dynamic_cast<Data::DataShape2*>(data.get());
        if (path && Region && Region->PathEditor) {
            Region->PathEditor->Activate(
                UIPathEditor::Setup::OnPath(data, prop, node, path, s2 ? s2->GetVectorGraphics() : nullptr));
        }
    } else if (type == "_Paint") {
        UIPainter::OpenForShape(Region, node, data, prop, UIPainter::PaintOf(data.get()));
    }
    if (Region && Region->BoundViewer) Region->BoundViewer->Activate(node);
    Refresh();
}

void UIShape2::Refresh() {
    if (Region && Region->BoundViewer) Region->BoundViewer->Refresh();
    // Sub-tools that are off still hold points of an earlier shape, so they are passed over.
    for (UIViewTool* t : std::initializer_list<UIViewTool*>{Center, Points, PolyPoints})
        if (t && t->IsOn()) t->Refresh();
    if (Region && Region->PathEditor && Region->PathEditor->IsOn()) Region->PathEditor->Refresh();
    if (Region && Region->PaintTool && Region->PaintTool->IsOn()) Region->PaintTool->Refresh();
}

void UIShape2::Deactivate() {
    // A call that comes before the first activation must not close the region's editors, which
    // another tool may be using.
    if (!activated_) return;
    Show(false);
    DeactivateEditor();
    if (Region && Region->BoundViewer) Region->BoundViewer->Deactivate();
}

// ---------------------------------------------------------------- particle emitter path

bool UIParticulate::pathType() const {
    // The type is read as a number and cut to an integer; 1 stands for an emitter that follows a
    // path. A missing parameter counts as another type.
    auto type = data_ ? data_->GetParam("_emitter/_type") : nullptr;
    return type && static_cast<int>(type->UIFloat()) == 1;
}

void UIParticulate::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    activated_ = true;
    Show(true);
    UIPathEditor* editor = Region ? Region->PathEditor : nullptr;
    if (!editor) return;
    // Emitters name their path in one of two ways; the shape path is taken when the prop has it,
    // and the plain path otherwise.
    auto path = data ? data->Get<Data::PPath>(data->GetParam("_emitter/_shape_path") ? "_emitter/_shape_path"
                                                                                     : "_emitter/_path")
                     : nullptr;
    if (!path || !pathType()) {
        // The shared editor may still show the path from before the type was changed, so it is
        // closed rather than left alone.
        editor->Deactivate();
        return;
    }
    editor->Activate(UIPathEditor::Setup::OnPath(data, prop, node, path));
}

void UIParticulate::Refresh() {
    // Tests the type again, because for other types Activate has closed the editor and it does not
    // serve this prop.
    if (pathType() && Region && Region->PathEditor) Region->PathEditor->Refresh();
}

void UIParticulate::Deactivate() {
    if (!activated_) return;
    Show(false);
    if (Region && Region->PathEditor) Region->PathEditor->Deactivate();
}

} // namespace Quorvel::UI
