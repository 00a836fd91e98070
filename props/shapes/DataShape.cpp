/*
 * Builds the parameters of a shape layer's content and writes them as shader globals for the shape
 * pass. Beside Params the prop keeps a vector-graphics view and paint data, and the calls for
 * fetching, reset, resolution and key frames are passed on to the paint data where it exists. A
 * prop built with a node sets all of this up in its constructor, while one made by the default
 * constructor is incomplete until OnFixRef has run. PaintedShape holds the code for the painted
 * type that this class shares with others.
 */
#include "props/shapes/DataShape.h"

#include "model/params/ParamRead.h"
#include "engine/base/Numbers.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "props/shapes/PaintedShape.h"
#include "props/shapes/ShapeParamSet.h"
#include "props/shapes/ShapeShader.h"
#include "render/RenderManager.h"
#include "vision/paint/DataPaint.h"

#include <glm/mat4x4.hpp>

namespace Quorvel::Data {

// The paint data is registered as a field of its own because it lies outside Params; the transform
// pointer, the point list and the view are not registered and have to be found or made again after
// loading.
QV_SERIAL_REGISTER(DataShape, "Quorvel.Data.DataShape", NData) { b.Field("PaintData", &DataShape::PaintData); }

using Shapes::ShapeParamSet;
using Shapes::ShapeShader;

namespace {
glm::vec4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
} // namespace

DataShape::DataShape() = default;

DataShape::DataShape(Logic::NodeBase* node, const std::vector<glm::vec2>& points) : NData(node) {
    ShapeParamSet::AddTypeAndGeometry(*this, ShapeParamSet::TypeOptions(), static_cast<int>(EParamInfluencer::None));
    ShapeParamSet::AddStarBlurInvert(*this);
    ShapeParamSet::AddFillColor(*this);
    ShapeParamSet::AddPolyPoints(*this, points);
    ShapeParamSet::AddInnerFill(*this);
    ShapeParamSet::AddDistortion(*this);
    // Looked up by key, so this has to follow AddPolyPoints, which puts the list into Params.
    points_ = Get<PList>("_shape_poly_points");
    FindTransform();
    vectorGraphics_.Create(this);
    PaintData = std::make_shared<DataPaint>(node, kPaintBrushSize);
}

void DataShape::FindTransform() { Transform = Shapes::PaintedShape::LayerTransform(Node); }

std::string DataShape::TypeText() const { return Shapes::PaintedShape::TypeText(*this); }

// ------------------------------------------------------------------------------------------ NData

const ParamMap& DataShape::GetUIParams() const {
    // TypeText() is evaluated at the current time, so the set of rows can change with it if the
    // type does.
    if (TypeText().find("_Paint") == std::string::npos) return Params;
    return Shapes::PaintedShape::UIParams(*this, PaintData.get(), uiParams_);
}

void DataShape::OnFixRef(Logic::NodeBase* node) {
    Shapes::PaintedShape::RestoreReferences(*this, node, Transform, points_, vectorGraphics_, PaintData,
                                            kPaintBrushSize);
}

void DataShape::OnFetched(float wtime) {
    auto* layer = Layer();
    // The type is not asked here: paint data follows the layer's time even while another shape is
    // selected.
    if (PaintData && layer) PaintData->RestoreFrame(layer->ToLocalTime(wtime));
}

std::vector<std::shared_ptr<PKeyFrame>> DataShape::GetKeyFrames(bool deep) const {
    return Shapes::PaintedShape::WithPaintKeys(NData::GetKeyFrames(deep), PaintData.get(), deep);
}

std::vector<std::shared_ptr<BaseParam>> DataShape::GetAllParams() const {
    return Shapes::PaintedShape::WithPaintParams(NData::GetAllParams(), PaintData.get());
}

void DataShape::ResetParameters() {
    NData::ResetParameters();
    if (PaintData) PaintData->ResetParameters();
}

void DataShape::ResetResolution() {
    if (PaintData) PaintData->ResetResolution();
}

std::shared_ptr<NData> DataShape::CreateInstanceForClone() const {
    // The copy starts from this prop's own polygon points, so its constructor builds a matching
    // list.
    return std::make_shared<DataShape>(Node, ShapeParamSet::PolyPoints(*this));
}

void DataShape::OnAddedOrRemoved(bool added) {
    if (added || !vectorGraphics_.Get()) vectorGraphics_.Create(this);
    else vectorGraphics_.Destroy();
    if (PaintData) PaintData->OnAddedOrRemoved(added);
}

// ------------------------------------------------------------------------------- render property

void DataShape::SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer& cmd) {
    const int type = Engine::SaturateToInt(Data::FloatOf(*this, "_shape_type", 0.0f));
    const std::string text = TypeText();
    // These four globals come before the early return because the painted and pen-tool types need
    // them as well. The warp flag is written as 0 and not left out, since a global keeps the value
    // an earlier pass gave it.
    cmd.SetGlobalInt("_shape_type", type);
    cmd.SetGlobalInt("_shape_invert", Data::BoolOf(*this, "_invert") ? 1 : 0);
    cmd.SetGlobalInt("_do_motion_warp", 0);
    cmd.SetGlobalMatrix("_shape_trans_mat", glm::mat4(1.0f));
    if (text.find("_Paint") != std::string::npos || text.find("_PenTool") != std::string::npos) return;

    const glm::vec2 r = ShapeShader::ViewportRatio(Transform);
    ShapeShader::SetPlacementShader(*this, r, cmd);

    // The size is written on every path through here, and 0 stands for no inner fill. With the
    // switch off and a stored size of 0.3, the shader still gets 0.
    if (Params.contains("_shape_inner_fill")) {
        const bool on = Data::BoolOf(*this, "_shape_inner_fill/_enable");
        cmd.SetGlobalFloat("_shape_inner_size",
                           on ? Data::FloatOf(*this, "_shape_inner_fill/_shape_inner_size", 0.0f) : 0.0f);
        auto inner = Get<PColor>("_shape_inner_fill/_shape_inner_color");
        // Without a colour parameter the inner area falls back to opaque black.
        cmd.SetGlobalColor("_shape_inner_color", inner ? ToVec(inner->EvalColor()) : glm::vec4(0, 0, 0, 1));
    } else {
        cmd.SetGlobalFloat("_shape_inner_size", 0.0f);
    }
    // A prop that lacks the row is filled with opaque white.
    auto fill = Params.contains("_fill_color") ? Get<PColor>("_fill_color") : nullptr;
    cmd.SetGlobalColor("_fill_color", fill ? ToVec(fill->EvalColor()) : glm::vec4(1.0f));

    // Takes the same ratio r as the placement above, so that size and position are scaled alike.
    ShapeShader::SetTypeShader(type, *this, r, cmd);
    ShapeShader::SetDistortionShader(*this, cmd);
}

std::shared_ptr<Engine::Material> DataShape::GetMaterial() {
    return Renderer::RenderManager::GetMat("shape", "Quorvel/RenderCommand/");
}

} // namespace Quorvel::Data
