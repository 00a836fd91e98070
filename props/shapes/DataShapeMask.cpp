/*
 * Builds a mask prop's parameters and, for each draw, hands their current values to the shader as
 * command-buffer globals. SetShader writes the globals shared by the types first, stops there for
 * painted and pen-tool shapes, and goes on to centre, rotation, scale, blur and distortion for the
 * others. SyncTransform decides whether the layer's position, rotation and scale are folded into
 * those values. The type's option text, read at the current time, also picks the parameter panel
 * and the editor, so these can change when the type does.
 */
#include "props/shapes/DataShapeMask.h"

#include "model/params/ParamRead.h"
#include "engine/base/Numbers.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/ParamTable.h"
#include "ops/OPNewProp.h"
#include "props/shapes/ShapeParamSet.h"
#include "props/shapes/ShapeShader.h"
#include "render/RenderManager.h"
#include "vision/paint/DataPaint.h"

#include <glm/mat4x4.hpp>

#include <algorithm>

namespace Quorvel::Data {

// The empty body adds no stored fields, as the class declares none of its own; ShapeMaskBase is
// named as the base.
QV_SERIAL_REGISTER(DataShapeMask, "Quorvel.Data.DataShapeMask", ShapeMaskBase) {}

using Shapes::ShapeParamSet;
using Shapes::ShapeShader;

namespace {

// Compares whole option texts, unlike the substring searches used for painted and pen-tool types
// below, so a longer text that merely contains one of these does not count.
bool IsTracked(const std::string& option) {
    return option == "_Rectangle" || option == "_Ellipse" || option == "_PenTool";
}

} // namespace

std::shared_ptr<NData> DataShapeMask::NewForMenu(Logic::Node& node, const std::string&) {
    const auto points = Logic::NodeShape::InitialPoints(0.25f);
    return std::make_shared<DataShapeMask>(&node, std::vector<glm::vec2>(points.begin(), points.end()));
}

// The points list is looked up by its key, so that lookup has to stay after AddPolyPoints.
DataShapeMask::DataShapeMask(Logic::NodeBase* node, const std::vector<glm::vec2>& points) : ShapeMaskBase(node) {
    ShapeParamSet::AddTypeAndGeometry(*this, ShapeParamSet::TypeOptions(), static_cast<int>(EParamInfluencer::None));
    ShapeParamSet::AddStarBlurInvert(*this);
    ParamTable(*this).Switch("_show_inner_mask");
    ShapeParamSet::AddPolyPoints(*this, points);
    ShapeParamSet::AddDistortion(*this);
    points_ = Get<PList>("_shape_poly_points");
    FindTransform();
}

// The layer's type name must equal the group's, so a class derived from the group is refused. The
// order test compares positions in the prop list: a mask at 0 and a transform at 2 give true, the
// reverse gives false. A transform with Enable3D set also gives false.
bool DataShapeMask::SyncTransform() const {
    auto* layer = Layer();
    if (!layer || layer->GetTypeInfo().Name() != Logic::NodeGroup::StaticType().Name()) return false;
    if (layer->Version < Engine::Serial::Version(1, 5, 9)) return false;
    auto transform = layer->GetProp<DataTransform>();
    if (!transform || transform->Enable3D || !layer->Props) return false;
    const auto& props = *layer->Props;
    auto self = std::find_if(props.begin(), props.end(), [this](const auto& p) { return p.get() == this; });
    auto trans = std::find(props.begin(), props.end(), transform);
    return self != props.end() && self < trans;
}

const ParamMap& DataShapeMask::GetUIParams() const {
    return TypeText().find("_Paint") != std::string::npos ? PaintedUIParams() : Params;
}

// The paint works in the layer's local time, so the incoming time is converted first; without a
// layer nothing is restored.
void DataShapeMask::OnFetched(float wtime) {
    auto* layer = Layer();
    if (PaintData && layer) PaintData->RestoreFrame(layer->ToLocalTime(wtime));
}

std::string DataShapeMask::GetEditor() const {
    if (dynamic_cast<Logic::NodeMediaVideo*>(Node) && IsTracked(TypeText())) return "Prefab/UI/PropEditor/MaskTracker";
    return "";
}

void DataShapeMask::ResetResolution() {
    if (PaintData) PaintData->ResetResolution();
}

// Only the node and the polygon points are passed on; the constructor sets up the remaining
// parameters afresh.
std::shared_ptr<NData> DataShapeMask::CreateInstanceForClone() const {
    return std::make_shared<DataShapeMask>(Node, ShapeParamSet::PolyPoints(*this));
}

void DataShapeMask::SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer& cmd) {
    const int type = Engine::SaturateToInt(Data::FloatOf(*this, "_shape_type", 0.0f));
    const std::string text = TypeText();
    cmd.SetGlobalInt("_shape_type", type);
    cmd.SetGlobalInt("_shape_invert", Data::BoolOf(*this, "_invert") ? 1 : 0);
    cmd.SetGlobalMatrix("_shape_trans_mat", glm::mat4(1.0f));
    cmd.SetGlobalFloat("_shape_inner_size", 0.0f);
    SetMotionWarpShader(cmd);
    cmd.SetGlobalInt("_b_clip_mask", 0);
    cmd.SetGlobalColor("_fill_color", glm::vec4(1.0f));
    cmd.SetGlobalInt("_show_inner_mask", Data::BoolOf(*this, "_show_inner_mask") ? 1 : 0);
    // Painted and pen-tool shapes get none of the placement globals below, so a global that they
    // need has to be set above this return.
    if (text.find("_Paint") != std::string::npos || text.find("_PenTool") != std::string::npos) return;

    const bool sync = SyncTransform();
    const glm::vec2 c = Data::Vec2Of(*this, "_shape_center", glm::vec2(0.5f));
    float rotation = Data::FloatOf(*this, "_shape_rotation", 0.0f);
    glm::vec2 scale(1.0f);
    if (sync) {
        const glm::vec2 p = Transform->Pos() ? Transform->Pos()->EvalVec2() : glm::vec2(0.5f);
        // Both points are measured from the canvas middle, so one half is taken off for each. A
        // centre of 0.5 with a layer position of 0.7 gives 0.5 + 0.7 - 1 = 0.2, and with the
        // position at 0.5 the mask's own offset is unchanged.
        cmd.SetGlobalVector("_shape_center", glm::vec4(c.x + p.x - 0.5f - 0.5f, c.y + p.y - 0.5f - 0.5f, 0.0f, 0.0f));
        rotation += Transform->Rot() ? Transform->Rot()->Eval() : 0.0f;
        if (Transform->Scale()) scale = Transform->Scale()->EvalVec2();
    } else {
        cmd.SetGlobalVector("_shape_center", glm::vec4(c.x - 0.5f, c.y - 0.5f, 0.0f, 0.0f));
    }
    // The two rotations are added before the conversion, so both must be in degrees: 30 on the
    // mask and 15 on the layer give 45, about 0.785 radians.
    cmd.SetGlobalFloat("_shape_rotation", rotation * ShapeShader::kDegToRad);
    cmd.SetGlobalFloat("_shape_scale", Data::FloatOf(*this, "_shape_scale", 1.0f));
    const glm::vec2 r = ShapeShader::ViewportRatio(Transform);
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(r.x, r.y, 0.0f, 0.0f));
    cmd.SetGlobalFloat("_shape_blur", Data::FloatOf(*this, "_shape_blur", 0.0f));
    // The layer's scale goes in separately from the mask's own "_shape_scale" and stays (1, 1)
    // when the transform is not followed.
    ShapeShader::SetTypeShader(type, *this, r, cmd, scale);
    ShapeShader::SetDistortionShader(*this, cmd);
}

std::shared_ptr<Engine::Material> DataShapeMask::GetMaterial() {
    return Renderer::RenderManager::GetMat("shape_mask", "Quorvel/RenderCommand/");
}

} // namespace Quorvel::Data
