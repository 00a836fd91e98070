/*
 * Sets up the parameters of a path-based mirror effect and hands them to its shader. The
 * constructor builds the path, the strength and the quality; SetShader puts the source image and
 * the two numbers into shader globals, then leaves the path to PathUpload. PathUpload also
 * receives Transform, a raw pointer into the layer that the constructor and OnFixRef both look up
 * from the node.
 */
#include "props/models/DataPathMirror.h"

#include "model/params/ParamRead.h"
#include "core/Extension.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/ParamTable.h"
#include "model/params/PPath.h"
#include "props/models/ModelParams.h"
#include "props/models/PathUpload.h"
#include "render/RenderManager.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataPathMirror, "Quorvel.Data.DataPathMirror", NData) {}

namespace {
// Gives null for a null node and for one that is not a Logic::Node, so Transform may be null.
DataTransform* TransformOf(Logic::NodeBase* node) {
    auto* layer = dynamic_cast<Logic::Node*>(node);
    return layer ? layer->Transform().get() : nullptr;
}
} // namespace

DataPathMirror::DataPathMirror(Logic::NodeBase* node) : NData(node), Transform(TransformOf(node)) {
    ParamTable t(*this);
    auto path = std::make_shared<PPath>("_shape_path", this);
    path->Style = static_cast<int>(EParamInfluencer::Curve);
    path->Reset();
    path->MakeCircle();
    t.Add(path);
    t.Float("_strength", 1, 0, 4).AboveZero();
    t.Float("_quality", 1, 0.1f, 2).Clamp();
}

void DataPathMirror::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    // Transform is not stored, so it has to be looked up again from the node given here.
    Transform = TransformOf(node);
}

std::pair<std::string, int> DataPathMirror::GetWarningInfo() const {
    return {Extension::LocString("_pathmirror_tip"), 0};
}

void DataPathMirror::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    using Models::ModelParams;
    cmd.SetGlobalTexture("_OriTex", source);
    cmd.SetGlobalFloat("_strength", Data::FloatOf(*this, "_strength"));
    cmd.SetGlobalFloat("_quality", Data::FloatOf(*this, "_quality"));
    Models::PathUpload::SetPropShader(*this, Transform, source, cmd);
}

std::shared_ptr<Engine::Material> DataPathMirror::GetMaterial() {
    return Renderer::RenderManager::GetMat("pathmirror", "Quorvel/RenderCommand/");
}

} // namespace Quorvel::Data
