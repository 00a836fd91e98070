#include "model/nodes/draw/DataTexSource.h"

#include "engine/gpu/CommandBuffer.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataTimeEffect.h"
#include "render/RenderManager.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataTexSource, "Quorvel.Data.DataTexSource", NData) {}

DataTexSource::DataTexSource() = default;

DataTexSource::DataTexSource(Logic::NodeBase* node, std::shared_ptr<Native::QVAsset> asset)
    : NData(node), asset_(std::move(asset)) {}

bool DataTexSource::IsVideo() const { return dynamic_cast<Native::QVAssetVideo*>(asset_.get()) != nullptr; }
bool DataTexSource::IsImage() const { return dynamic_cast<Native::QVAssetImage*>(asset_.get()) != nullptr; }

namespace {
DataTexSource::FaceReshapeBinder& FaceBinder() {
    static DataTexSource::FaceReshapeBinder binder;
    return binder;
}

bool HasValidFace(Logic::Node* node, Engine::CommandBuffer* cmd) {
    return node && FaceBinder() && FaceBinder()(*node, cmd);
}
} // namespace

void DataTexSource::SetFaceReshapeBinder(FaceReshapeBinder binder) { FaceBinder() = std::move(binder); }

std::shared_ptr<Engine::Texture> DataTexSource::Picture() const {
    if (!asset_) return nullptr;
    auto* layer = Layer();
    if (IsVideo() && layer) {
        auto effect = layer->FirstTimeEffect();
        if (effect && !effect->Hided)
            if (auto* shift = effect->GetShiftTexture(layer->CCurTime, true)) return shift->Texture2D;
    }
    return asset_->GetTexture();
}

void DataTexSource::SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer& cmd) {
    auto* layer = Layer();
    auto tex = Picture();
    if (!asset_ || !asset_->GetTexture()) {
        cmd.SetGlobalInt("_link_broken", 1);
        return;
    }
    glm::vec2 size(1.0f);
    if (layer && !layer->UseFullQuad()) {
        const glm::vec2 view = Logic::NodeServices::Get().ViewportSize();
        const glm::vec2 fitted = layer->GetSize(true);
        size = glm::vec2(view.x > 0 ? fitted.x / view.x : 1.0f, view.y > 0 ? fitted.y / view.y : 1.0f);
    }
    cmd.SetGlobalVector("_tex_size", glm::vec4(size, 0.0f, 0.0f));
    cmd.SetGlobalInt("_link_broken", asset_->LinkBroken ? 1 : 0);
    int rotation = 0;
    if (auto* v = dynamic_cast<Native::QVAssetVideo*>(asset_.get())) {
        cmd.SetGlobalFloat("_ratio",
                           v->Width > 0 ? static_cast<float>(v->Height) / static_cast<float>(v->Width) : 1.0f);
        rotation = v->Rotation;
    } else if (auto* i = dynamic_cast<Native::QVAssetImage*>(asset_.get())) {
        cmd.SetGlobalFloat("_ratio",
                           i->Width > 0 ? static_cast<float>(i->Height) / static_cast<float>(i->Width) : 1.0f);
    }
    cmd.SetGlobalTexture("_tex_source", tex);
    auto transform = layer ? layer->Transform() : nullptr;
    const glm::vec2 ratio = transform ? transform->GetViewportFixRatio(false) : glm::vec2(1.0f);
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
    cmd.SetGlobalInt("_is_image_asset", IsImage() ? 1 : 0);
    if (transform) {
        const glm::vec3 crop = transform->CropRange();
        cmd.SetGlobalFloat("_start_pos", crop.x);
        cmd.SetGlobalFloat("_end_pos", crop.y);
        cmd.SetGlobalFloat("_crop_offset", crop.z);
    }
    cmd.SetGlobalInt("_tex_rotation", rotation);
    HasValidFace(layer, &cmd);
}

std::shared_ptr<Engine::Material> DataTexSource::GetMaterial() {
    return Renderer::RenderManager::GetMat(HasValidFace(Layer(), nullptr) ? "tex_source_flow" : "tex_source");
}

std::shared_ptr<NData> DataTexSource::CreateInstanceForClone() const {
    return std::make_shared<DataTexSource>(Node, asset_);
}

} // namespace Quorvel::Data
