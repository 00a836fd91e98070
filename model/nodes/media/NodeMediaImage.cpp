#include "model/nodes/media/NodeMediaImage.h"

#include "model/ProjectConfig.h"
#include "media/QVAssetImage.h"
#include "model/nodes/TimeMath.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/nodes/media/MediaAssetCodec.h"

#include <algorithm>

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeMediaImage, "Quorvel.Logic.NodeMediaImage", NodeMedia) {
    b.Field("AssetImage", &NodeMediaImage::AssetImage);
    b.Field("TexSource", &NodeMediaImage::TexSource);
}

NodeMediaImage::NodeMediaImage() = default;
NodeMediaImage::NodeMediaImage(std::shared_ptr<Native::QVAssetImage> image) : NodeMedia(ENode::Normal) {
    AssetImage = std::move(image);
    TexSource = std::make_shared<Data::DataTexSource>(this, AssetImage);
}
NodeMediaImage::~NodeMediaImage() = default;

void NodeMediaImage::TrimLeft(float p) {
    const float f = ProjectConfig::Instance().FPS();
    auto& r = *TimeLine;
    float s = r.Duration * p;
    if (r.Pos + s < 0.0f) s = -r.Pos;
    r.Pos += s;
    r.Duration = TimeMath::ClampDuration(r.Duration - s, f);
    r.Start = 0.0f;
    r.Pos = TimeMath::ClampTime(r.Pos);
    r.End = r.Duration;
}

void NodeMediaImage::TrimRight(float p) {
    const float f = ProjectConfig::Instance().FPS();
    auto& r = *TimeLine;
    r.Duration = TimeMath::ClampDuration(r.Duration - r.Duration * p, f);
    r.End = r.Duration;
}

void NodeMediaImage::Release() {
    NodeMedia::Release();
    if (AssetImage && AssetImage->Texture) AssetImage->Dispose();
}

bool NodeMediaImage::OnFixRef(std::string* error) {
    if (!NodeMedia::OnFixRef(error)) return false;
    if (!TexSource) TexSource = std::make_shared<Data::DataTexSource>(this, AssetImage);
    TexSource->OnFixRef(this);
    TexSource->SetAsset(AssetImage);
    return true;
}

std::vector<Node::PropPtr> NodeMediaImage::GetRenderProperties(bool includeTransform) {
    auto list = NodeMedia::GetRenderProperties(includeTransform);
    if (TexSource) list.insert(list.begin(), TexSource);
    return list;
}

std::string NodeMediaImage::GetAssetPath() const { return AssetImage ? AssetImage->Path() : ""; }

void NodeMediaImage::SetAssetPath(const std::string& path) {
    if (!AssetImage) return;
    AssetImage->AbsolutePath = path;
    if (path.empty()) AssetImage->LinkBroken = true;
}

glm::vec2 NodeMediaImage::SourceSize() const {
    if (!AssetImage) return glm::vec2(0.0f);
    return {static_cast<float>(AssetImage->Width), static_cast<float>(AssetImage->Height)};
}

} // namespace Quorvel::Logic
