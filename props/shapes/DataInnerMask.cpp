/*
 * Holds the parameters of a mask that is either a shape or a colour key, picks the rows the editor
 * shows for the current type and writes the shader globals before the mask is drawn. The option
 * text of "_shape_type" decides the path in GetUIParams, GetEditor and SetShader alike. An owner's
 * pass comes in through the static SetMaskShader and BeginMask, which take the mask as a plain
 * NData. A newly picked colour goes through OnSetColor to ColorKeyRanges.
 */
#include "props/shapes/DataInnerMask.h"

#include "model/params/ParamRead.h"
#include "engine/base/Numbers.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/ParamTable.h"
#include "props/shapes/ColorKeyRanges.h"
#include "props/shapes/ShapeGenerator.h"
#include "props/shapes/ShapeParamSet.h"
#include "props/shapes/ShapeShader.h"
#include "render/RenderManager.h"
#include "vision/paint/DataPaint.h"

#include <glm/mat4x4.hpp>

#include <algorithm>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataInnerMask, "Quorvel.Data.DataInnerMask", ShapeMaskBase) {}

using Shapes::ShapeParamSet;
using Shapes::ShapeShader;

namespace {

constexpr int kAllInfluencers = 15; // the parameter's default influencer set

bool IsTracked(const std::string& option) {
    return option == "_Rectangle" || option == "_Ellipse" || option == "_PenTool";
}

} // namespace

const std::vector<std::string>& DataInnerMask::ColorParams() {
    static const std::vector<std::string> keys{"_set_color", "_h_range", "_s_range",
                                               "_l_range",   "_refine",  "_shape_blur"};
    return keys;
}

DataInnerMask::DataInnerMask(Logic::NodeBase* node, const std::vector<glm::vec2>& points) : ShapeMaskBase(node) {
    std::vector<std::string> options = ShapeParamSet::TypeOptions();
    // Appended last so that the shape options keep the indices they have in TypeOptions().
    // SetShader sends kColorKeyType for this option and not its index.
    options.push_back("_Color");
    ShapeParamSet::AddTypeAndGeometry(*this, options, kAllInfluencers, {8});
    ShapeParamSet::AddStarBlurInvert(*this);
    ParamTable t(*this);
    t.Switch("_b_clip_mask");
    t.Switch("_show_inner_mask");
    ShapeParamSet::AddPolyPoints(*this, points);
    t.Color("_set_color", 1.0f, 1.0f, 1.0f, 1.0f);
    Shapes::ColorKeyRanges::AddRanges(t, *this);
    ShapeParamSet::AddDistortion(*this);
    points_ = Get<PList>("_shape_poly_points");
    FindTransform();
    vectorGraphics_.Create(this);
    InstallColorCallback();
}

// Runs again from OnFixRef, since a mask made by the default constructor has no "_set_color" to
// hook until its parameters are read.
void DataInnerMask::InstallColorCallback() {
    if (auto color = Get<PColor>("_set_color"))
        color->SetOnValueChanged(
            MakeValueChanged([this](const std::string& key, EDataChange change) { OnSetColor(key, change); }));
    Shapes::ColorKeyRanges::LinkToPickedColor(*this);
}

NData* DataInnerMask::Owner() const {
    if (!Node) return nullptr;
    for (const auto& p : Node->GetPropList())
        if (p && p->GetMask().get() == this) return p.get();
    return nullptr;
}

ETransformSpace DataInnerMask::TransformSpace() const {
    if (!Node) return ETransformSpace::Local;
    const auto& props = Node->GetPropList();
    // Later matches overwrite earlier ones, so the last of each kind counts. With the transform at
    // 0 and the owner at 2, b < a gives Canvas; with the owner at 0 and the transform at 1 the
    // result is Local. A mask that no prop holds leaves a at 0 and is Local too.
    size_t a = 0, b = 0;
    for (size_t i = 0; i < props.size(); ++i) {
        if (!props[i]) continue;
        if (props[i]->GetMask().get() == this) a = i;
        if (dynamic_cast<DataTransform*>(props[i].get())) b = i;
    }
    return b < a ? ETransformSpace::Canvas : ETransformSpace::Local;
}

const ParamMap& DataInnerMask::GetUIParams() const {
    const std::string text = TypeText();
    if (text.find("_Paint") != std::string::npos) return PaintedUIParams();
    const auto& colorKeys = ColorParams();
    auto isColorRow = [&](const std::string& key) {
        return std::find(colorKeys.begin(), colorKeys.end(), key) != colorKeys.end();
    };
    // The map is a member returned by reference, so each rebuild also changes what an earlier
    // caller still holds.
    uiParams_.clear();
    if (text.find("_Color") != std::string::npos) {
        if (auto p = GetParam("_shape_type")) uiParams_.set("_shape_type", p);
        for (const auto& [key, p] : Params)
            if (isColorRow(key)) uiParams_.set(key, p);
        // ColorParams() does not list these keys, so the loop above leaves them out and they are
        // added by name.
        for (const char* key : {"_invert", "_b_clip_mask", "_show_inner_mask"})
            if (auto p = GetParam(key)) uiParams_.set(key, p);
        return uiParams_;
    }
    // "_shape_blur" is listed among the colour rows but belongs to the shapes as well, hence the
    // exception.
    for (const auto& [key, p] : Params)
        if (!isColorRow(key) || key == "_shape_blur") uiParams_.set(key, p);
    return uiParams_;
}

void DataInnerMask::OnFixRef(Logic::NodeBase* node) {
    ShapeMaskBase::OnFixRef(node);
    InstallColorCallback();
}

void DataInnerMask::OnFetched(float wtime) {
    auto* layer = Layer();
    // Frames are looked up in the layer's local time, so without a layer nothing is restored.
    if (HasPaintedFrames() && layer) PaintData->RestoreFrame(layer->ToLocalTime(wtime));
}

std::string DataInnerMask::GetEditor() const {
    // A null Node fails this cast too and gives the empty name.
    if (!dynamic_cast<Logic::NodeMediaVideo*>(Node)) return "";
    const std::string text = TypeText();
    if (text == "_Color") return "Prefab/UI/Mireva/ColorMask";
    if (IsTracked(text)) return "Prefab/UI/PropEditor/MaskTracker";
    return "";
}

void DataInnerMask::ResetParameters() {
    ShapeMaskBase::ResetParameters();
    if (TrackingData) TrackingData->Clear();
}

void DataInnerMask::ResetResolution() {
    if (HasPaintedFrames()) PaintData->ResetResolution();
}

std::shared_ptr<NData> DataInnerMask::CreateInstanceForClone() const {
    return std::make_shared<DataInnerMask>(Node, ShapeParamSet::PolyPoints(*this));
}

void DataInnerMask::OnSetColor(const std::string&, EDataChange) { Shapes::ColorKeyRanges::SetFromPickedColor(*this); }

void DataInnerMask::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    const std::string text = TypeText();
    const bool colorKey = text.find("_Color") != std::string::npos;
    const int type = colorKey ? kColorKeyType : Engine::SaturateToInt(Data::FloatOf(*this, "_shape_type", 0.0f));
    cmd.SetGlobalInt("_shape_type", type);
    cmd.SetGlobalInt("_shape_invert", Data::BoolOf(*this, "_invert") ? 1 : 0);
    // DataShape draws with the same "shape" material, and globals keep their values from pass to
    // pass. The identity matrix, white fill and zero inner size stop a shape drawn earlier from
    // lending its fill colour or inner area to the mask.
    cmd.SetGlobalMatrix("_shape_trans_mat", glm::mat4(1.0f));
    cmd.SetGlobalColor("_fill_color", glm::vec4(1.0f));
    cmd.SetGlobalFloat("_shape_inner_size", 0.0f);
    SetMotionWarpShader(cmd);
    cmd.SetGlobalInt("_b_clip_mask", Data::BoolOf(*this, "_b_clip_mask") ? 1 : 0);
    cmd.SetGlobalInt("_show_inner_mask", Data::BoolOf(*this, "_show_inner_mask") ? 1 : 0);
    // The painted and pen-tool types take their coverage from paint data or a vector view, so they
    // need none of the placement and geometry globals below.
    if (text.find("_Paint") != std::string::npos || text.find("_PenTool") != std::string::npos) return;
    if (colorKey) {
        // The key compares the pixels of the owner's source, so that image has to be bound along
        // with the ranges.
        cmd.SetGlobalTexture("_source_color_tex", source);
        Shapes::ColorKeyRanges::SetShader(*this, cmd);
        return;
    }
    const glm::vec2 r = ShapeShader::ViewportRatio(Transform);
    ShapeShader::SetPlacementShader(*this, r, cmd);
    ShapeShader::SetTypeShader(type, *this, r, cmd);
    ShapeShader::SetDistortionShader(*this, cmd);
}

std::shared_ptr<Engine::Material> DataInnerMask::GetMaterial() {
    return Renderer::RenderManager::GetMat("shape", "Quorvel/RenderCommand/");
}

void DataInnerMask::SetMaskShader(NData& mask, const Engine::RenderTargetIdentifier& source,
                                  Engine::CommandBuffer& cmd) {
    // NData and IRenderProperty are unrelated bases, so the cast goes across the object; a mask
    // that is no render property writes nothing.
    if (auto* rp = dynamic_cast<Renderer::IRenderProperty*>(&mask)) rp->SetShader(source, cmd);
}

std::string DataInnerMask::BeginMask(NData& mask, const Engine::RenderTargetIdentifier& source) {
    return Shapes::ShapeGenerator::Begin(mask, source);
}

} // namespace Quorvel::Data
