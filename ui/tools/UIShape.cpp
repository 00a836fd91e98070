/*
 * Picks the on-screen editor that fits a shape prop and keeps it in step with the prop. Activate
 * first settles which prop is edited, the given one or its mask, and stores it in data_, which
 * Refresh reads later. It then closes the editors it may have left open and opens one by prop kind
 * or, failing that, by shape type. Apart from the rectangle and ellipse tool, the editors belong
 * to the view region and are used by other tools too, so they have to be closed when this tool is
 * left.
 */
#include "ui/tools/UIShape.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "model/OpenProject.h"
#include "core/Context.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "model/tracking/ITrackingHolder.h"
#include "props/effects/DataEffect.h"
#include "props/shapes/IShapeDrawable.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "ui/props/PropKinds.h"
#include "ui/props/UIPropItem.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/tools/UIBoundViewer.h"
#include "ui/tools/UIMiniShape.h"
#include "ui/tools/UIPainter.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UIPointViewers.h"

namespace Quorvel::UI {

namespace {

// Kinds edited through their "_shape_path" alone, with no look at a shape type.
bool IsPathKind(const Data::NData* p) {
    for (const char* k : {"DataSaber", "DataTextPathWarp", "DataPolygonDeform", "DataAudioSpectrum",
                          "DataMoveAlongPath", "DataPathMirror"})
        if (IsKind(p, k)) return true;
    return false;
}

// Matches the start of the asset's name: "_Trail2" counts as a trail, "My_Trail" does not. A prop
// that is not an effect, or an effect without an asset, is no trail.
bool IsTrail(const Data::NData* p) {
    auto* e = dynamic_cast<const Data::DataEffect*>(p);
    AE::AssetEffect* asset = e ? const_cast<Data::DataEffect*>(e)->AE() : nullptr;
    return asset && asset->Name.rfind("_Trail", 0) == 0;
}

// A path's placement parameter of the prop: "_x", else under "_transform/" or "_path_transform/".
template <class T>
std::shared_ptr<T> Placement(const Data::NData& prop, const std::string& key) {
    // For "_shape_center" this tries "_shape_center", "_transform/_shape_center" and
    // "_path_transform/_shape_center", and the first one of type T wins. A parameter of another
    // type does not stop the search. Null means the prop has no such placement.
    for (const char* prefix : {"", "_transform/", "_path_transform/"})
        if (prop.GetParam(prefix + key))
            if (auto p = prop.Get<T>(prefix + key)) return p;
    return nullptr;
}

// A path editor set up in vector mode on a prop's path, with the spare vector view by default.
UIPathEditor::Setup VectorSetup(const UIViewTool& tool, const std::shared_ptr<Data::NData>& target,
                                const std::shared_ptr<Data::PPath>& path, Shapes::ViewVectorGraphics* view,
                                Data::DataTracking* tracking) {
    UIPathEditor::Setup s = UIPathEditor::Setup::OnPath(target, tool.Row(), tool.Node(), path, view);
    s.trackingData = tracking;
    // Only gaps are filled: a centre, rotation or scale that OnPath has already found stays as it
    // is.
    if (!s.center) s.center = Placement<Data::PVector2>(*target, "_shape_center");
    if (!s.rotation) s.rotation = Placement<Data::PFloat>(*target, "_shape_rotation");
    if (!s.scale) s.scale = Placement<Data::PFloat>(*target, "_shape_scale");
    return s;
}

} // namespace

// Region is copied into the new tool here, so it has to be set before Build runs. The object
// starts inactive and waits for a rectangle or ellipse.
void UIShape::Build() {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("MiniShape", Owner());
    Engine::UI::RectOf(o)->StretchToParent();
    MiniShape = o->AddComponent<UIMiniShape>();
    MiniShape->Region = Region;
    o->SetActive(false);
}

// Cuts the option text at the first bar, so "_Rectangle|x" gives "_Rectangle". A prop without a
// "_shape_type" gives an empty string, which matches none of the named types.
std::string UIShape::ShapeType(const Data::NData& target) {
    auto type = target.Get<Data::PEnum>("_shape_type");
    if (!type) return "";
    std::string s = type->GetEnumStr();
    if (auto bar = s.find('|'); bar != std::string::npos) s.resize(bar);
    return s;
}

void UIShape::DeactivateEditor() {
    if (Region && Region->PathEditor) Region->PathEditor->Deactivate();
    if (MiniShape) MiniShape->Deactivate();
    if (Region && Region->CenterViewer) Region->CenterViewer->Deactivate();
    if (Region && Region->PaintTool) Region->PaintTool->Deactivate();
}

bool UIShape::isPathProp() const { return IsPathKind(data_.get()); }

void UIShape::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    activated_ = true;
    Show(true);
    // A mask in use is edited in place of its prop. If the prop reports a mask but GetMask returns
    // null, the prop itself is the target.
    PropPtr target = data && data->HasMask() && data->UseMask ? data->GetMask() : data;
    if (!target) target = data;
    // Replaces what the base class stored, so that Refresh works on the mask as well.
    data_ = target;
    Data::DataTracking* tracking = nullptr;
    // Tracking data is passed on only for a tracker prop outside the mini layout; otherwise the
    // editors get null.
    if (!InMINI() && IsKind(target.get(), "DataTracker"))
        if (auto* holder = dynamic_cast<Data::ITrackingHolder*>(target.get()))
            if (auto rec = holder->GetTrackingRecord()) tracking = rec.get();
    UIPathEditor* editor = Region ? Region->PathEditor : nullptr;
    UIBoundViewer* bounds = Region ? Region->BoundViewer : nullptr;
    auto showBounds = [&] {
        if (bounds) bounds->Activate(node);
    };
    // Closing comes before the choice, so a change of shape type does not leave the former editor
    // open beside the new one. It also runs when there is no target.
    DeactivateEditor();
    if (!target) return;
    // Tested before the shape type, because these props are recognised by kind and need only a
    // path.
    if (IsPathKind(target.get()) || IsTrail(target.get())) {
        auto path = target->Get<Data::PPath>("_shape_path");
        if (!path) return; // nothing to edit, and no bounds either
        if (editor) editor->Activate(VectorSetup(*this, target, path, nullptr, tracking));
        showBounds();
        return;
    }
    auto* drawable = dynamic_cast<Shapes::IShapeDrawable*>(target.get());
    const std::string type = ShapeType(*target);
    if (type == "_Polygon") {
        UIPathEditor::Setup s;
        s.data = target;
        s.prop = prop;
        s.node = node;
        s.path = target->Get<Data::PPath>("_shape_path");
        s.points = target->Get<Data::PList>("_shape_poly_points");
        s.center = target->Get<Data::PVector2>("_shape_center");
        s.rotation = target->Get<Data::PFloat>("_shape_rotation");
        s.scale = target->Get<Data::PFloat>("_shape_scale");
        // Without a point list there is nothing for the editor to work on, so it stays closed and
        // only the bounds show.
        if (editor && s.points) editor->Activate(s);
    } else if (type == "_PenTool") {
        auto path = target->Get<Data::PPath>("_shape_path");
        if (editor && path) {
            auto s = VectorSetup(*this, target, path, drawable ? drawable->GetVectorGraphics() : nullptr, tracking);
            s.fillType = target->Get<Data::PEnum>("_vector_fill_type");
            editor->Activate(s);
        }
    } else if (type == "_Paint") {
        UIPainter::OpenForShape(Region, node, data, prop, UIPainter::PaintOf(target.get()));
    } else if (type == "_Rectangle" || type == "_Ellipse") {
        if (MiniShape) {
            MiniShape->SetData(type == "_Rectangle" ? UIMiniShape::EType::Rect : UIMiniShape::EType::Circle,
                               target->Get<Data::PVector2>("_shape_center"), target->Get<Data::PVector2>("_shape_size"),
                               target->Get<Data::PFloat>("_shape_rotation"), tracking);
            MiniShape->Activate(node, target, prop);
        }
    } else {
        // Any other type, including the empty one, still gets a handle for its centre.
        if (Region && Region->CenterViewer) {
            Region->CenterViewer->SetData(target->Get<Data::PVector2>("_shape_center"));
            Region->CenterViewer->Activate(node, target, prop);
        }
    }
    showBounds();
}

// Follows the same split as Activate, path props first and then shape types, so a type added there
// needs its case here too.
void UIShape::Refresh() {
    if (!data_) return;
    UIPathEditor* editor = Region ? Region->PathEditor : nullptr;
    UIBoundViewer* bounds = Region ? Region->BoundViewer : nullptr;
    if (IsPathKind(data_.get()) || IsTrail(data_.get())) {
        if (!data_->Get<Data::PPath>("_shape_path")) return;
        if (editor) editor->Refresh();
        if (bounds) bounds->Refresh();
        return;
    }
    const std::string type = ShapeType(*data_);
    if ((type == "_Polygon" || type == "_PenTool") && editor) editor->Refresh();
    else if ((type == "_Rectangle" || type == "_Ellipse") && MiniShape) MiniShape->Refresh();
    if (bounds) bounds->Refresh();
    if (!InMINI() && IsKind(data_.get(), "DataTracker") && prop_) prop_->RefreshEditor();
}

void UIShape::Deactivate() {
    // Before the first Activate this must do nothing: the region's editors and bound viewer may be
    // in use by another tool.
    if (!activated_) return;
    Show(false);
    DeactivateEditor();
    if (Region && Region->BoundViewer) Region->BoundViewer->Deactivate();
}

} // namespace Quorvel::UI
