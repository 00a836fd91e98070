/*
 * Keeps copies of the layer from earlier times and blends them into the current picture as echoes.
 * Render drops copies that no longer fit the size or the time window, captures the layer if no
 * copy covers the present time, and then folds the copies together between two temporary targets.
 * A last pass combines that result with the layer, after which the stored intensities fade. The
 * blending methods rely on schedules_ being sorted by Time and not empty.
 */
#include "props/effects/AEEcho.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

namespace {
constexpr const char* kTemp1 = "EchoTemp1";
constexpr const char* kTemp2 = "EchoTemp2";
// Changing either of these alters the spacing or number of echoes, so the stored copies are thrown
// away.
constexpr const char* kResetKeys[] = {"_num_echos", "_echo_time"};
int Trunc(float v) { return Engine::SaturateToInt(std::trunc(v)); }
} // namespace

AEEcho::RenderSchedule::RenderSchedule(float startIntensity, float time, int width, int height)
    : Buffer(Renderer::RenderManager::CreateRT(width, height, false, false, false)), Time(time), Width(width),
      Height(height), StartIntensity(startIntensity) {}

// Has to be called before a schedule is dropped, as both places that remove schedules do; there is
// no destructor here that would do it.
void AEEcho::RenderSchedule::Release() { Renderer::RenderManager::DestroyRT(Buffer); }

void AEEcho::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    if (!de_) return;
    // The callback holds a bare this pointer, which is why Release has to detach it from the same
    // parameters.
    auto cb = Data::MakeValueChanged(
        [this](const std::string& name, Data::EDataChange change) { OnReset(name, change); });
    for (const char* key : kResetKeys)
        if (auto p = de_->GetParam(key)) p->SetOnValueChanged(cb); // replaces what the parameter had
}

void AEEcho::Release() {
    ReleaseSchedules();
    // The parameters outlive this instance.
    for (const char* key : kResetKeys)
        if (auto p = de_ ? de_->GetParam(key) : nullptr) p->SetOnValueChanged(nullptr);
}

void AEEcho::OnReset(const std::string&, Data::EDataChange change) {
    // Keyframe changes keep the copies; other kinds of change start the echo afresh.
    if (change != Data::EDataChange::KeyFrame) ReleaseSchedules();
}

void AEEcho::ReleaseSchedules() {
    for (auto& s : schedules_) s->Release();
    schedules_.clear();
}

// Returns 0 when a copy exists at this time, a fraction when the time falls within one interval
// after a copy, and -1 when nothing covers it. With a copy at 1.0 and an interval of 0.5, time
// 1.25 gives 0.5 and 1.6 gives -1. The interval must be above zero.
float AEEcho::ContainsSchedule(float time, float interval) const {
    for (const auto& s : schedules_) {
        if (std::abs(time - s->Time) < 0.00001f) return 0.0f;
        if (s->Time <= time && time <= s->Time + interval) return (time - s->Time) / interval;
    }
    return -1.0f;
}

void AEEcho::CheckReleaseExpiredSchedules(float time, float interval, int maxCount) {
    // Walks backwards so that erasing an element doesn't shift those still to be checked.
    for (size_t i = schedules_.size(); i-- > 0;) {
        const float age = time - schedules_[i]->Time;
        // A negative age means the time has moved back before the copy was taken. With an interval
        // of 0.1 and a maxCount of 4, copies older than 0.4 go as well.
        if (age < 0.0f || age > interval * static_cast<float>(maxCount)) {
            schedules_[i]->Release();
            schedules_.erase(schedules_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

AEEcho::RenderSchedule& AEEcho::AddSchedule(float startIntensity, float time, float, int, int width, int height) {
    schedules_.push_back(std::make_unique<RenderSchedule>(startIntensity, time, width, height));
    RenderSchedule& added = *schedules_.back();
    // Sorting moves the unique_ptrs, not the schedules they own, so the reference in added stays
    // valid.
    std::stable_sort(schedules_.begin(), schedules_.end(),
                     [](const auto& a, const auto& b) { return a->Time < b->Time; });
    return added;
}

// Folds the copies from oldest to newest, then blends the layer in last, and returns the name of
// the temporary holding the result. With three copies, the first goes to EchoTemp1, the two folds
// write EchoTemp2 and EchoTemp1, and the layer pass writes EchoTemp2.
std::string AEEcho::OldestFirst(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source) {
    const int c = static_cast<int>(schedules_.size());
    std::string result = kTemp2;
    if (c == 1) {
        cmd.Blit(schedules_[0]->Buffer, kTemp2);
    } else {
        cmd.Blit(schedules_[0]->Buffer, kTemp1);
        for (int k = 0; k <= c - 2; ++k) {
            // The two temporaries swap roles at each step, so a pass doesn't read the target it is
            // writing.
            const char* read = k % 2 == 0 ? kTemp1 : kTemp2;
            const char* write = k % 2 == 0 ? kTemp2 : kTemp1;
            const float w = schedules_[static_cast<size_t>(k)]->StartIntensity;
            cmd.SetGlobalTexture("_echo1", read);
            cmd.SetGlobalTexture("_echo2", schedules_[static_cast<size_t>(k + 1)]->Buffer);
            cmd.SetGlobalFloat("_opacity1", w);
            cmd.SetGlobalFloat("_opacity2", 1.0f - w);
            cmd.Blit(read, write, Mat(), 0);
            result = write;
        }
    }
    const float newest = schedules_.back()->StartIntensity;
    // The final pass must write the temporary that doesn't hold the folded copies.
    const std::string other = result == kTemp1 ? kTemp2 : kTemp1;
    cmd.SetGlobalTexture("_echo1", source);
    cmd.SetGlobalFloat("_opacity1", 1.0f - newest);
    cmd.SetGlobalFloat("_opacity2", newest);
    cmd.SetGlobalTexture("_echo2", result);
    cmd.Blit(source, other, Mat(), 0);
    return other;
}

// Starts from the layer and adds copies from newest to oldest, using the shader operation given by
// op. Three copies write EchoTemp2, EchoTemp1 and EchoTemp2, and the last name written is
// returned.
std::string AEEcho::NewestFirst(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source, int op) {
    const int c = static_cast<int>(schedules_.size());
    cmd.SetGlobalInt("_echo_operator", op);
    cmd.Blit(source, kTemp1);
    std::string result = kTemp1;
    for (int i = c - 1; i >= 0; --i) {
        const int k = c - 1 - i;
        const char* read = k % 2 == 0 ? kTemp1 : kTemp2;
        const char* write = k % 2 == 0 ? kTemp2 : kTemp1;
        const float w = schedules_[static_cast<size_t>(i)]->StartIntensity;
        cmd.SetGlobalTexture("_echo1", read);
        cmd.SetGlobalTexture("_echo2", schedules_[static_cast<size_t>(i)]->Buffer);
        cmd.SetGlobalFloat("_opacity1", 1.0f - w);
        cmd.SetGlobalFloat("_opacity2", w);
        cmd.Blit(read, write, Mat(), 0);
        result = write;
    }
    return result;
}

void AEEcho::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                    const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    const float t = LayerTime(de_);
    const int n = Trunc(Float(de_, "_num_echos"));
    const float echoTime = Float(de_, "_echo_time");
    const float start = Float(de_, "_start_intensity", 1.0f);
    const float decay = Float(de_, "_decay");
    const int op = Trunc(Float(de_, "_echo_operator"));
    // The floor of 1 keeps the divisions by fps finite. In the fade at the end, a decay of 1 takes
    // 0.1 off a copy per render at 30 fps and 0.05 at 60, stopping at zero.
    const float fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
    int w = 0, h = 0;
    RootSize(w, h);
    // Checking the front copy is enough, because a size change clears the whole list before a new
    // copy is added.
    if (!schedules_.empty() && (schedules_.front()->Width != w || schedules_.front()->Height != h)) ReleaseSchedules();
    // Copies are at least one frame apart: an echo time of 0 at 30 fps becomes 1/30 of a second.
    const float interval = std::max(echoTime, 1.0f / fps);
    CheckReleaseExpiredSchedules(t, interval, n + 1);
    // Rendering the same time again finds its copy and doesn't capture twice. Expiry has to run
    // first, so that a copy from a later time is gone before this test.
    if (ContainsSchedule(t, interval) < 0.0f) {
        auto& added = AddSchedule(start, t, interval, n + 1, w, h);
        cmd.Blit(source, added.Buffer);
    }
    if (schedules_.empty()) {
        cmd.Blit(source, target);
    } else {
        GetTempRT(cmd, kTemp1, w, h);
        GetTempRT(cmd, kTemp2, w, h);
        Renderer::RenderCommand::Clear(kTemp1);
        Renderer::RenderCommand::Clear(kTemp2);
        const std::string r = op == kOldestFirst ? OldestFirst(cmd, source) : NewestFirst(cmd, source, op);
        cmd.SetGlobalTexture("_echo1", source);
        cmd.SetGlobalTexture("_echo2", r);
        cmd.Blit(r, target, Mat(), 1);
        ReleaseTempRT(cmd, kTemp1);
        ReleaseTempRT(cmd, kTemp2);
    }
    // The fade follows renders, not elapsed time.
    for (size_t i = schedules_.size(); i-- > 0;)
        schedules_[i]->StartIntensity = std::max(schedules_[i]->StartIntensity - decay * 0.1f / fps * 30.0f, 0.0f);
}

} // namespace Quorvel::AE
