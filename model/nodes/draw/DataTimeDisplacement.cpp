#include "model/nodes/draw/DataTimeDisplacement.h"

#include "model/params/ParamRead.h"

#include "model/ProjectConfig.h"
#include "core/Env.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "model/nodes/Node.h"
#include "model/params/ParamServices.h"
#include "model/params/ParamTable.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "render/tasks/RTNode/RTNode.h"
#include "render/tasks/RenderTrace.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

using Renderer::RenderCommand;
using Renderer::RenderManager;
using Renderer::RenderTrace;

QV_SERIAL_REGISTER(DataTimeDisplacement, "Quorvel.Data.DataTimeDisplacement", DataTimeEffect) {}

int DataTimeDisplacement::TestSliceLimit = 0;

DataTimeDisplacement::DataTimeDisplacement() = default;

DataTimeDisplacement::DataTimeDisplacement(Logic::NodeBase* node) : DataTimeEffect(node) {
    ParamTable t(*this);
    t.TexturePicker("_displacement_source").Influence();
    t.Float("_max_displacement_time", 0.8f, 0.0f, 1.5f)
        .Clamp()
        .Influence()
        .OnChange([this](const std::string& n, EDataChange c) { OnValueChanged(n, c); });
}

int DataTimeDisplacement::GetMaxCacheCount() {
    return Engine::SaturateToInt<int>(
               std::floor(FloatOf(*this, "_max_displacement_time", 0.8f) * ProjectConfig::Instance().FPS())) +
           1;
}

std::vector<float> DataTimeDisplacement::GetShiftTimes(float wtime, float) {
    std::vector<float> times;
    Logic::Node* layer = Layer();
    if (!layer) return times;
    const float m = FloatOf(*this, "_max_displacement_time", 0.8f);
    const float b = BaseTime(wtime);
    const float h = m / 2.0f;
    const float step = 1.0f / ProjectConfig::Instance().FPS();
    const float stretch = layer->GetTimeLineStretch();
    // Bounded by the cache count, so float steps cannot add a stray slice.
    const int most = GetMaxCacheCount() + 1;
    for (float x = b - h; x <= b + h && static_cast<int>(times.size()) < most; x += step) {
        float v = x / stretch;
        v = std::max(v, layer->TimeLine->Start);
        v = std::min(v, layer->TimeLine->End);
        times.push_back(v);
    }
    std::sort(times.begin(), times.end());
    return times;
}

int DataTimeDisplacement::SliceCount() const { return buffers_ ? buffers_->Desc().volumeDepth : 0; }

void DataTimeDisplacement::ReleaseBuffers() { RenderManager::DestroyRT(buffers_); }

void DataTimeDisplacement::CheckInitBuffers(int count) {
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    if (buffers_) {
        const auto& d = buffers_->Desc();
        // After a half-size fallback the array keeps its smaller count for the same request.
        const bool sameRequest = d.volumeDepth == count || (d.volumeDepth == count / 2 && fallbackFor_ == count);
        if (!sameRequest || d.width != w || d.height != h) ReleaseBuffers();
    }
    if (buffers_ || count <= 0) return;
    auto make = [&](int slices) -> std::shared_ptr<Engine::RenderTexture> {
        if (TestSliceLimit > 0 && slices > TestSliceLimit) return nullptr;
        Engine::RenderTextureDesc d;
        d.width = w;
        d.height = h;
        d.volumeDepth = slices;
        d.dimension = Engine::TextureDimension::Tex2DArray;
        d.format = Engine::TextureFormat::RGBA8;
        auto rt = slices > 0 ? Engine::RenderTexture::Create(d) : nullptr;
        if (rt) rt->SetName("TimeDisplacementBuffers");
        return rt;
    };
    fallbackFor_ = 0;
    buffers_ = make(count);
    if (!buffers_) {
        buffers_ = make(count / 2);
        fallbackFor_ = count;
        Engine::Log::Error("can't create render texture buffer for TimeDiaplacement.");
    }
    needFullFramesDown_ = true;
}

void DataTimeDisplacement::PrepareBuffer(float wtime) {
    Logic::Node* node = Layer();
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!node || !node->RT || !cmd) return;
    std::vector<float> times = GetShiftTimes(wtime, node->GetTimeLineDuration());
    CheckInitBuffers(static_cast<int>(times.size()));
    // Only the slices that exist are addressed (the array may hold half of them after a fallback).
    if (static_cast<int>(times.size()) > SliceCount()) times.resize(static_cast<size_t>(SliceCount()));
    const int n = static_cast<int>(times.size());
    if (n == 0) return;
    RenderTrace::Begin();
    RenderManager::GetTempRT("temp_buff", -1, -1, Engine::FilterMode::Bilinear, 1);
    if (Env::IsWindows()) needFullFramesDown_ = true;
    auto blit = RenderManager::GetMat("_time_displacement_blit");
    auto render = [&](float t) {
        node->ResetTimeData(node->ToWorldTime(t, true));
        RenderCommand::Clear("temp_buff");
        Renderer::RTNode(node, true).Render(node->RT, "temp_buff");
        cmd->SetGlobalTexture("_time_source", "temp_buff");
    };
    if (needFullFramesDown_) {
        for (int i = 0; i < n; ++i) {
            render(times[static_cast<size_t>(i)]);
            cmd->Blit("temp_buff", buffers_, blit, 0, 0, i);
        }
        needFullFramesDown_ = false;
    } else {
        auto arr = RenderManager::GetMat("_time_displacement_blit_arr");
        for (int i = 1; i < n; ++i) {
            cmd->SetGlobalTexture("_src_array", buffers_);
            cmd->SetGlobalInt("_src_idx", i);
            cmd->Blit("temp_buff", buffers_, arr, 0, 0, i - 1);
        }
        render(times[static_cast<size_t>(n - 1)]);
        cmd->Blit("temp_buff", buffers_, RenderManager::GetMat("_clear"), 0, 0, n - 1);
        cmd->Blit("temp_buff", buffers_, blit, 0, 0, n - 1);
    }
    RenderManager::ReleaseTempRT("temp_buff");
    RenderTrace::End();
    ReleaseCustomResources();
}

void DataTimeDisplacement::RenderDown(Logic::Node* node, float wtime, DataTimeEffect* dtw) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!node || !node->RT || !dtw || !cmd) return;
    const std::vector<float> times = dtw->GetShiftTimes(wtime, node->GetTimeLineDuration());
    CheckInitBuffers(static_cast<int>(times.size()));
    if (!buffers_) return;
    RenderTrace::Begin();
    RenderManager::GetTempRT("temp_buff", -1, -1, Engine::FilterMode::Bilinear, 1);
    cmd->SetGlobalTexture("_tex_array", buffers_);
    auto source = std::dynamic_pointer_cast<PEnum>(GetParam("_displacement_source"));
    auto picked = source ? source->GetPickedTexture() : nullptr;
    cmd->SetGlobalTexture("_displacement_source",
                          picked ? Engine::RenderTargetIdentifier(picked) : Engine::RenderTargetIdentifier(node->RT));
    cmd->SetGlobalInt("_tex_array_count", std::min(static_cast<int>(times.size()), SliceCount()));
    cmd->Blit("temp_buff", node->RT, RenderManager::GetMat("_time_displacement"), -1);
    RenderManager::ReleaseTempRT("temp_buff");
    RenderTrace::End();
    ReleaseCustomResources();
}

void DataTimeDisplacement::ResetForPlaying() {
    needFullFramesDown_ = true;
    ReleaseTextures();
}

void DataTimeDisplacement::OnStopPlaying() {
    needFullFramesDown_ = true;
    ReleaseTextures();
}

void DataTimeDisplacement::OnFetched(float wtime) {
    DataTimeEffect::OnFetched(wtime);
    PrepareBuffer(wtime);
}

void DataTimeDisplacement::OnFixRef(Logic::NodeBase* node) {
    DataTimeEffect::OnFixRef(node);
    if (auto max = GetParam("_max_displacement_time"))
        max->SetOnValueChanged(MakeValueChanged([this](const std::string& n, EDataChange c) { OnValueChanged(n, c); }));
}

void DataTimeDisplacement::OnAddedOrRemoved(bool added) {
    if (!added) {
        ReleaseTextures();
        ReleaseBuffers();
    }
    NData::OnAddedOrRemoved(added);
}

void DataTimeDisplacement::OnValueChanged(const std::string&, EDataChange change) {
    if (change == EDataChange::KeyFrame) return;
    // Displacement over more than a second needs many frames kept: the hint turns into a warning.
    auto& services = ParamServices::Get();
    if (FloatOf(*this, "_max_displacement_time", 0.8f) > 1.0f)
        services.ShowHintRow(*this, services.LocString("_time_displacement_warn"), 80.0f, 1);
    else services.ShowHintRow(*this, services.LocString("_time_effects_tips"), 100.0f, 0);
}

std::shared_ptr<NData> DataTimeDisplacement::CreateInstanceForClone() const {
    return std::make_shared<DataTimeDisplacement>(Node);
}

} // namespace Quorvel::Data
