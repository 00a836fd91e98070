#include "model/nodes/draw/TimeEffectKinds.h"

#include "model/params/ParamRead.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/ParamTable.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "render/tasks/RenderTrace.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

using Renderer::RenderCommand;
using Renderer::RenderManager;
using Renderer::RenderTrace;

QV_SERIAL_REGISTER(DataTimeEcho, "Quorvel.Data.DataTimeEcho", DataTimeEffect) {}
QV_SERIAL_REGISTER(DataTimeSlice, "Quorvel.Data.DataTimeSlice", DataTimeEffect) {}
QV_SERIAL_REGISTER(DataTimeWarpRGB, "Quorvel.Data.DataTimeWarpRGB", DataTimeEffect) {}

namespace {
int Trunc(float v) { return Engine::SaturateToInt<int>(std::trunc(v)); }
float Fps() { return ProjectConfig::Instance().FPS(); }
void Temp(const char* name) { RenderManager::GetTempRT(name, -1, -1, Engine::FilterMode::Bilinear, 1); }
} // namespace

// ---------------------------------------------------------------- echo

DataTimeEcho::DataTimeEcho() = default;

DataTimeEcho::DataTimeEcho(Logic::NodeBase* node) : DataTimeEffect(node) {
    ParamTable t(*this);
    t.Float("_echo_time", 0.05f, 0.0f, 0.2f);
    t.Float("_num_echos", 5.0f, 1.0f, 20.0f).AboveZero().SnapToInt();
    t.Float("_start_intensity", 0.8f, 0.0f, 1.0f).Clamp();
    t.Float("_decay", 0.5f, 0.0f, 1.0f).Clamp();
    t.Choice("_echo_operator", 5,
             {"_Add", "_Maximum", "_Minimum", "_Screen", "_Composite_In_Back", "_Composite_In_Front", "_Blend"});
}

std::vector<float> DataTimeEcho::GetShiftTimes(float wtime, float) {
    std::vector<float> times;
    Logic::Node* layer = Layer();
    if (!layer) return times;
    const float b = BaseTime(wtime);
    const int n = Trunc(FloatOf(*this, "_num_echos", 5.0f));
    const float e = FloatOf(*this, "_echo_time", 0.05f);
    const float duration = layer->GetTimeLineDuration();
    const float stretch = layer->GetTimeLineStretch();
    for (int i = 0; i <= n; ++i) {
        float x = std::clamp(b + e * static_cast<float>(i), 0.0f, duration);
        x = x / stretch;
        x = std::min(std::max(x, layer->TimeLine->Start), layer->TimeLine->End);
        times.push_back(x);
    }
    std::sort(times.begin(), times.end());
    return times;
}

void DataTimeEcho::_RenderDown(Logic::Node* node, const std::vector<float>& shiftTimes, int i, float startOpacity,
                               float decay, int eo, float echoTime) {
    auto cmd = RenderManager::SharedCommandBuffer;
    RenderLayerAt(*node, shiftTimes[static_cast<size_t>(i)], node->RT, node->RT);
    const int count = static_cast<int>(shiftTimes.size());
    const int k = (eo == 0 && echoTime < 0.0f) ? count - 1 - i : i;
    cmd->SetGlobalFloat("_opacity", std::pow(decay, static_cast<float>(k)) * startOpacity);
    cmd->SetGlobalInt("_frame", i);
    cmd->SetGlobalInt("_blend", eo);
    cmd->SetGlobalTexture("EchoOri", node->RT);
    cmd->SetGlobalTexture("EchoBuff", "EchoBuff");
    cmd->Blit(node->RT, "EchoOutput", RenderManager::GetMat("_time_echo"), -1);
    cmd->Blit("EchoOutput", "EchoBuff");
}

void DataTimeEcho::RenderDown(Logic::Node* node, float wtime, DataTimeEffect* dtw) {
    if (!node || !node->RT || !dtw || !RenderManager::SharedCommandBuffer) return;
    const std::vector<float> times = dtw->GetShiftTimes(wtime, node->GetTimeLineDuration());
    RenderTrace::Begin();
    Temp("EchoBuff");
    Temp("EchoOutput");
    RenderCommand::Clear("EchoBuff");
    RenderCommand::Clear("EchoOutput");
    const float decay = FloatOf(*this, "_decay", 0.5f);
    const int o = Trunc(FloatOf(*this, "_echo_operator", 5.0f));
    const float s0 = FloatOf(*this, "_start_intensity", 0.8f);
    const float e = FloatOf(*this, "_echo_time", 0.05f);
    const int count = static_cast<int>(times.size());
    if (o == 4) {
        for (int i = count - 1; i >= 0; --i) _RenderDown(node, times, i, s0, decay, o, e);
    } else {
        for (int i = 0; i < count; ++i) _RenderDown(node, times, i, s0, decay, o, e);
    }
    RenderCommand::Copy("EchoOutput", node->RT);
    RenderManager::ReleaseTempRT("EchoBuff");
    RenderManager::ReleaseTempRT("EchoOutput");
    RenderTrace::End();
    ReleaseCustomResources();
}

std::shared_ptr<NData> DataTimeEcho::CreateInstanceForClone() const { return std::make_shared<DataTimeEcho>(Node); }

// ---------------------------------------------------------------- slice

DataTimeSlice::DataTimeSlice() = default;

DataTimeSlice::DataTimeSlice(Logic::NodeBase* node) : DataTimeEffect(node) {
    ParamTable t(*this);
    t.Float("_slice_count", 6.0f, 2.0f, 30.0f).Clamp().SnapToInt().Influence();
    t.Float("_slice_angle", 90.0f, 0.0f, 360.0f).Cycle(360.0f);
    t.Float("_frame_interval", 2.0f, 1.0f, 5.0f).Clamp().SnapToInt().Influence();
    t.Float("_frame_offset", 0.0f, -5.0f, 5.0f).SnapToInt().Influence();
    t.Float("_feather", 0.0f, 0.0f, 1.0f).Clamp();
    RegisterCallbacks();
}

void DataTimeSlice::RegisterCallbacks() {
    auto cb = MakeValueChanged([this](const std::string& name, EDataChange change) { OnParamChanged(name, change); });
    for (const char* key : {"_slice_count", "_frame_offset", "_frame_interval"})
        if (auto p = GetParam(key)) p->SetOnValueChanged(cb);
}

void DataTimeSlice::OnFixRef(Logic::NodeBase* node) {
    DataTimeEffect::OnFixRef(node);
    RegisterCallbacks();
}

void DataTimeSlice::OnParamChanged(const std::string& name, EDataChange) {
    if (name == "_slice_count" || name == "_frame_offset" || name == "_frame_interval") ReleaseTextures();
}

int DataTimeSlice::GetMaxCacheCount() { return Trunc(FloatOf(*this, "_slice_count", 6.0f)); }

std::vector<float> DataTimeSlice::GetShiftTimes(float wtime, float) {
    std::vector<float> times;
    Logic::Node* layer = Layer();
    if (!layer) return times;
    const float b = BaseTime(wtime);
    const int c = Trunc(FloatOf(*this, "_slice_count", 6.0f));
    const int f = Trunc(FloatOf(*this, "_frame_offset", 0.0f));
    const int d = Trunc(FloatOf(*this, "_frame_interval", 2.0f));
    const float fps = Fps();
    const float stretch = layer->GetTimeLineStretch();
    for (int i = 1 - c; i <= 0; ++i)
        times.push_back((b + static_cast<float>(f) / fps + static_cast<float>(d * i) / fps) / stretch);
    return times;
}

void DataTimeSlice::RenderDown(Logic::Node* node, float wtime, DataTimeEffect* dtw) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!node || !node->RT || !dtw || !cmd) return;
    const std::vector<float> times = dtw->GetShiftTimes(wtime, node->GetTimeLineDuration());
    RenderTrace::Begin();
    Temp("_slice_source");
    Temp("_slice_output");
    RenderCommand::Clear("_slice_output");
    cmd->SetGlobalTexture("_slice_output", "_slice_output");
    cmd->SetGlobalFloat("_feather", FloatOf(*this, "_feather", 0.0f));
    cmd->SetGlobalInt("_slice_count", static_cast<int>(times.size()));
    auto angle = std::dynamic_pointer_cast<AnimParam>(GetParam("_slice_angle"));
    cmd->SetGlobalFloat("_slice_angle", angle ? angle->Eval(node->CCurTime) : 90.0f);
    auto t = node->Transform();
    const glm::vec2 ratio = t ? t->GetViewportFixRatio(false) : glm::vec2(1.0f);
    cmd->SetGlobalVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
    for (size_t i = 0; i < times.size(); ++i) {
        if (times[i] < node->TimeLine->Start || times[i] > node->TimeLine->End) {
            RenderCommand::Clear("_slice_source");
            cmd->SetGlobalTexture("_slice_source", "_slice_source");
        } else {
            RenderLayerAt(*node, times[i], node->RT, node->RT);
            cmd->SetGlobalTexture("_slice_source", node->RT);
        }
        cmd->SetGlobalInt("_cur_slice", static_cast<int>(i));
        cmd->Blit("_slice_source", "_slice_output", RenderManager::GetMat("_time_slice"), -1);
    }
    RenderCommand::Copy("_slice_output", node->RT);
    RenderManager::ReleaseTempRT("_slice_source");
    RenderManager::ReleaseTempRT("_slice_output");
    RenderTrace::End();
    ReleaseCustomResources();
}

std::shared_ptr<NData> DataTimeSlice::CreateInstanceForClone() const { return std::make_shared<DataTimeSlice>(Node); }

// ---------------------------------------------------------------- RGB shift

DataTimeWarpRGB::DataTimeWarpRGB() = default;

DataTimeWarpRGB::DataTimeWarpRGB(Logic::NodeBase* node) : DataTimeEffect(node) {
    ParamTable t(*this);
    t.Float("_r_shift", 1.0f, -5.0f, 5.0f);
    t.Float("_g_shift", 0.0f, -5.0f, 5.0f);
    t.Float("_b_shift", -1.0f, -5.0f, 5.0f);
}

std::vector<float> DataTimeWarpRGB::GetShiftTimes(float wtime, float) {
    std::vector<float> times;
    Logic::Node* layer = Layer();
    if (!layer) return times;
    const float local = layer->ToLocalTime(wtime);
    const float b = BaseTime(wtime);
    const float stretch = layer->GetTimeLineStretch();
    for (const char* key : {"_r_shift", "_g_shift", "_b_shift"}) {
        auto* p = ParamOf<AnimParam>(*this, key);
        const float shift = p ? p->Eval(local) : 0.0f;
        times.push_back((b + shift / Fps()) / stretch);
    }
    return times;
}

void DataTimeWarpRGB::RenderDown(Logic::Node* node, float wtime, DataTimeEffect* dtw) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!node || !node->RT || !dtw || !cmd) return;
    const std::vector<float> times = dtw->GetShiftTimes(wtime, node->GetTimeLineDuration());
    RenderTrace::Begin();
    for (const char* name : {"TimeWarpOri", "TimeWarp0", "TimeWarp1", "TimeWarp2"}) Temp(name);
    RenderCommand::Copy(node->RT, "TimeWarpOri");
    for (size_t i = 0; i < times.size() && i < 3; ++i) {
        RenderLayerAt(*node, times[i], node->RT, node->RT);
        RenderCommand::Copy(node->RT, "TimeWarp" + std::to_string(i));
    }
    cmd->SetGlobalTexture("TimeWarpOri", "TimeWarpOri");
    cmd->SetGlobalTexture("TimeWarpR", "TimeWarp0");
    cmd->SetGlobalTexture("TimeWarpG", "TimeWarp1");
    cmd->SetGlobalTexture("TimeWarpB", "TimeWarp2");
    cmd->Blit("TimeWarpOri", node->RT, RenderManager::GetMat("_time_warp_rgb"), -1);
    for (const char* name : {"TimeWarpOri", "TimeWarp0", "TimeWarp1", "TimeWarp2"}) RenderManager::ReleaseTempRT(name);
    RenderTrace::End();
    ReleaseCustomResources();
}

std::shared_ptr<NData> DataTimeWarpRGB::CreateInstanceForClone() const {
    return std::make_shared<DataTimeWarpRGB>(Node);
}

} // namespace Quorvel::Data
