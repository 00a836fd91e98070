/*
 * Declares the ball field's settings and passes the prop's life-cycle events on to the view that
 * draws it. The constructor builds the parameter rows and then watches the shape; OnFixRef sets up
 * the watch again and binds the view, and being added to a layer binds it too. From then on
 * playback resets, shape changes and 3D drawing all go through View(), and each does nothing while
 * there is no view.
 */
#include "props/models/DataBallAction.h"

#include "props/models/ModelMaterialRows.h"

#include "core/Config.h"
#include "core/Dispatcher.h"
#include "model/nodes/Node.h"
#include "model/params/ParamTable.h"
#include "props/models/PropViews.h"
#include "props/models/ViewBallAction.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataBallAction, "Quorvel.Data.DataBallAction", NData) {}

DataBallAction::DataBallAction(Logic::NodeBase* node) : NData(node) {
    constexpr auto kNone = EParamInfluencer::None;
    ParamTable t(*this);
    t.Choice("_shape", 0, {"_Sphere", "_Cube", "_Triangle"}).Influence(kNone);
    t.Float("_scatter", 0, 0, 1).AboveZero();
    t.Float("_grid_spacing", 1, 0, 2).AboveZero();
    t.Float("_ball_size", 1, 0, 2).AboveZero();
    t.Choice("_twist_property", 0,
             {"X", "Y", "_CenterX", "_CenterY", "_Radius", "_Random", "_Red", "_Green", "_Blue", "_Brightness",
              "_Diamond", "_Rectangular", "_FastTop"})
        .Influence(kNone);
    t.Float("_twist_angle", 0, 0, 360).Cycle(360);
    t.Choice("_rotation_axis", 0, {"X", "Y", "Z", "XY", "XZ", "YZ", "XYZ", "X15Z", "XY15Z"}).Influence(kNone);
    t.Float("_rotation", 0, 0, 360).Cycle(360);
    auto sc = t.List("_scatter_setting");
    sc.Float("_direction_randomness", 1, 0, 1).Clamp();
    sc.Vec3("_direction", {0, 1, 0}, glm::vec3(0), glm::vec3(1));
    auto disp = t.SwitchedList("_displace");
    // The second argument is an index into the names, so 3 starts on "_Brightness".
    disp.Choice("_displace_property", 3, {"R", "G", "B", "_Brightness", "_Saturation"}).Influence(kNone);
    disp.Float("_height", 0, 0, 1).AboveZero();
    disp.Float("_opacity", 0, 0, 1).AboveZero();
    auto dis = t.SwitchedList("_dissolve");
    dis.Float("_evolution", 0, 0, 1).AboveZero();
    dis.Choice("_direction1", 0, {"_left_to_right", "_right_to_left", "_bottom_to_up", "_up_to_bottom", "_radial"})
        .Influence(kNone);
    dis.Switch("_edge_glow", true);
    // The three glow rows appear only while "_edge_glow" is on.
    dis.Float("_glow_width", 0.2f, 0, 1).AboveZero().ShownWhenOn("_edge_glow").Brightness(1.1f);
    dis.Float("_glow_offset", 0.01f, 0, 1).AboveZero().ShownWhenOn("_edge_glow").Brightness(1.1f);
    dis.Color("_glow_color", 1, 1, 1, 1).ShownWhenOn("_edge_glow").Brightness(1.1f);
    dis.Switch("_fade", true);
    dis.Float("_feather", 0.1f, 0, 1).AboveZero();
    auto m = t.List("_material");
    m.Float("_opacity", 1, 0, 1).Clamp();
    m.Float("_uv_range", 1, 0, 1).AboveZero();
    m.Switch("_ztest", true);
    AddModelMaterialRows(m);
    auto more = t.List("_more");
    more.Float("_size_randomness", 0, 0, 1).Clamp();
    more.Float("_spin", 0.5f, 0, 1).Clamp();
    more.Float("_turbulent_strength", 0, 0, 1).AboveZero();
    more.Float("_turbulent_evolution", 0, 0, 1).AboveZero();
    more.Float("_seed", 0.1f, 0, 2);
    // Comes last, when the "_shape" row it names has been added.
    Watch();
}

// Defined here because the header only forward-declares ViewBallAction, while this file has its
// full type.
DataBallAction::~DataBallAction() = default;

Models::ViewBallAction* DataBallAction::View() const { return view_.Get(); }

void DataBallAction::Watch() {
    // The callback holds a bare this, so it must not outlive the prop.
    Models::WatchKeys(*this, {"_shape"}, [this](const std::string& k, EDataChange c) { OnDataChanged(k, c); });
}

void DataBallAction::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    Watch();
    view_.Bind(this);
}

void DataBallAction::OnAddedOrRemoved(bool added) {
    if (!added) {
        view_.Destroy();
        return;
    }
    // Binding comes before the redraw is queued, so the delayed draw finds the view in place.
    view_.Bind(this);
    if (auto* d = Dispatcher::Main()) {
        auto* layer = Layer();
        // A weak pointer, since the layer may be deleted during the two-frame wait; lock() then
        // fails and nothing is drawn. With no layer, or one that is not a Logic::Node, the pointer
        // is empty and the queued call does nothing.
        std::weak_ptr<Logic::Node> weak = layer ? std::dynamic_pointer_cast<Logic::Node>(layer->shared_from_this())
                                                : nullptr;
        d->Enqueue(
            [weak] {
                if (auto n = weak.lock()) n->Draw(-1, true);
            },
            2);
    }
}

void DataBallAction::ResetForPlaying() {
    if (auto* v = View()) v->Init();
}

void DataBallAction::OnDataChanged(const std::string&, EDataChange change) {
    // Key edits leave the view's resources alone. The key name is not looked at, because Watch
    // registers only "_shape".
    if (change == EDataChange::KeyFrame) return;
    if (auto* v = View()) v->ResetResources();
}

void DataBallAction::Render3D(ERenderMode mode) {
    // A prop that is not attached to a node draws nothing, even if its view exists.
    if (Node)
        if (auto* v = View()) v->Render3D(static_cast<int>(mode));
}

} // namespace Quorvel::Data
