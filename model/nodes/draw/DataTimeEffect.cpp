#include "model/nodes/draw/DataTimeEffect.h"

#include "model/params/ParamRead.h"

#include "model/ProjectConfig.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/params/AnimParam.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "render/tasks/RTNode/RTNode.h"
#include "render/tasks/RTNodeBlend/RTNodeBlend.h"
#include "render/tasks/RenderTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvel::Data {

using Renderer::RenderManager;

QV_SERIAL_REGISTER(DataTimeEffect, "Quorvel.Data.DataTimeEffect", NData) {}

DataTimeEffect::DataTimeEffect() = default;
DataTimeEffect::DataTimeEffect(Logic::NodeBase* node) : NData(node) {}
DataTimeEffect::~DataTimeEffect() = default;

void DataTimeEffect::AddCustomResource(std::shared_ptr<void> res) { customResources_.push_back(std::move(res)); }

void DataTimeEffect::ReleaseCustomResources() { customResources_.clear(); }

void DataTimeEffect::ReleaseTextures() { ShiftTextures.clear(); }

void DataTimeEffect::OnAddedOrRemoved(bool added) {
    if (!added) ReleaseTextures();
    NData::OnAddedOrRemoved(added);
}


float DataTimeEffect::BaseTime(float wtime) const {
    Logic::Node* layer = Layer();
    if (!layer) return wtime;
    for (const auto& p : layer->GetPropList()) {
        if (!p) continue;
        if (Logic::IsKind(p.get(), "Quorvel.Data.DataTimeRemap")) {
            auto remap = std::dynamic_pointer_cast<AnimParam>(p->GetParam("_time_remap"));
            if (remap) return remap->Eval() * layer->GetTimeLineDuration();
        }
    }
    for (const auto& p : layer->GetPropList())
        if (auto ramp = std::dynamic_pointer_cast<DataSpeedRamp>(p)) return ramp->MapTime(layer->CCurTime);
    return layer->ToLocalTime(wtime);
}

void DataTimeEffect::RenderLayerAt(Logic::Node& node, float shiftTime, const Engine::RenderTargetIdentifier& source,
                                   const Engine::RenderTargetIdentifier& target) {
    node.ResetTimeData(node.ToWorldTime(shiftTime, true));
    Renderer::RTNode(&node, true).Render(source, target);
}

void DataTimeEffect::SortCache() {
    std::stable_sort(ShiftTextures.begin(), ShiftTextures.end(),
                     [](const ShiftTexture& a, const ShiftTexture& b) { return a.Time < b.Time; });
}

DataTimeEffect::ShiftTexture* DataTimeEffect::GetShiftTexture(float t, bool force) {
    const float tol = 0.1f / ProjectConfig::Instance().FPS();
    for (auto& s : ShiftTextures)
        if (std::fabs(s.Time - t) < tol) return &s;
    if (!force || ShiftTextures.empty()) return nullptr;
    ShiftTexture* best = nullptr;
    float bestDist = 999999.0f;
    for (auto& s : ShiftTextures) {
        const float d = std::fabs(s.Time - t);
        if (d < bestDist) {
            bestDist = d;
            best = &s;
        }
    }
    return best;
}

std::shared_ptr<Engine::Texture> DataTimeEffect::GetShiftTex(float time) {
    auto* s = GetShiftTexture(time, true);
    return s ? s->Texture2D : nullptr;
}

DataTimeEffect::ShiftTexture* DataTimeEffect::GetCacheShiftTexture(float time, float) {
    Logic::Node* layer = Layer();
    const std::vector<float> needed = GetShiftTimes(time, layer ? layer->GetTimeLineDuration() : 0.0f);
    const float tol = 0.1f / ProjectConfig::Instance().FPS();
    for (auto& s : ShiftTextures) {
        bool isNeeded = false;
        for (float n : needed)
            if (std::fabs(s.Time - n) < tol) isNeeded = true;
        if (!isNeeded) return &s;
    }
    return nullptr;
}

void DataTimeEffect::Fill(Engine::Texture2D& tex, int width, int height, const std::uint8_t* dataPtr,
                          const std::shared_ptr<Engine::Texture2D>& from) {
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (dataPtr) tex.LoadRawData(dataPtr, size);
    else if (from && from->RawSize() == size) tex.LoadRawData(from->RawData().data(), size);
    tex.Apply();
}

void DataTimeEffect::AddTexture(float time, float shiftTime, int width, int height, const std::uint8_t* dataPtr,
                                const std::shared_ptr<Engine::Texture2D>& tex) {
    if (width <= 0 || height <= 0) return;
    if (GetShiftTexture(shiftTime, false)) return;
    SortCache();
    if (static_cast<int>(ShiftTextures.size()) <= GetMaxCacheCount()) {
        auto t = Engine::Texture2D::Create(width, height, Engine::TextureFormat::RGB24);
        if (!t) return;
        Fill(*t, width, height, dataPtr, tex);
        ShiftTextures.emplace_back(t, shiftTime);
    } else {
        ShiftTexture* victim = GetCacheShiftTexture(time, shiftTime);
        if (!victim) victim = &ShiftTextures.front();
        victim->Time = shiftTime;
        if (!victim->Texture2D || victim->Texture2D->Width() != width || victim->Texture2D->Height() != height)
            victim->Texture2D = Engine::Texture2D::Create(width, height, Engine::TextureFormat::RGB24);
        if (victim->Texture2D) Fill(*victim->Texture2D, width, height, dataPtr, tex);
    }
    SortCache();
}

void DataTimeEffect::RenderUp(Logic::Node* node, float wtime) {
    if (!node || !node->Parent) return;
    Logic::Node* parent = node->Parent;
    Renderer::RenderTrace::Begin();
    RenderManager::GetTempRT("TempParent", -1, -1, Engine::FilterMode::Bilinear, 1);
    Renderer::RenderCommand::Clear("TempParent");
    parent->ResetTimeData(wtime);
    for (const auto& c : parent->Children()) {
        if (!c || c->IsAudioLayer() || !c->TimeInRange(wtime, false) || c->Hided || c->HideForSolo ||
            c->Is3DPipeline() || !c->RT)
            continue;
        Renderer::RTNodeBlend(c.get(), true).Render(c->RT, "TempParent");
    }
    if (parent->RT) Renderer::RenderCommand::Copy("TempParent", parent->RT);
    RenderManager::ReleaseTempRT("TempParent");
    Renderer::RenderTrace::End();
    ReleaseCustomResources();
    if (parent->RT) Renderer::RTNode(parent, false).Render(parent->RT, parent->RT);
}

} // namespace Quorvel::Data
