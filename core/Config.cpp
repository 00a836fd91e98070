/*
 * Holds the program-wide rules for sizes, encoder options and availability. Answers that belong to
 * other subsystems come through the single Host that Hooks() returns, whose callbacks are defaults
 * until the program replaces them. ComputeRes calls no hook: all it weighs arrives in the
 * ResRequest, and width and height are in-out arguments. The name lists are built on first use and
 * then shared by reference.
 */
#include "core/Config.h"

#include "core/AppServices.h"
#include "core/Env.h"
#include "core/URLManager.h"
#include "core/StringTable/StringTable.h"

#include "engine/base/Numbers.h"
#include "engine/gpu/GpuCaps.h"
#include "engine/log/Log.h"

#include <algorithm>

namespace Quorvel {

namespace {
// These must equal EUIState::MINI and EUIState::TP in core/Context.h, because ResRequest carries
// the screen state as a plain int.
constexpr int kUIStateMINI = 6;
constexpr int kUIStateTP = 7;
} // namespace

Config::Host& Config::Hooks() {
    // Every callback gets a default because calling an empty std::function throws; callers such as
    // GetMaxRes call without testing first.
    static Host host = [] {
        Host h;
        h.IsBatchRetrying = [] { return false; };
        h.TPDownSampleFactor = [] { return 1.0f; };
        h.MaxTextureSize = [] { return Engine::GpuCaps::Get().maxTextureSize; };
        h.MiniSelection = [] { return Host::MiniMedia{}; };
        h.ResetTimeBarForSelection = [] {};
        h.ActivateTimeBarForRoot = [] {};
        h.ResetViewport = [] {};
        h.RebuildSpeedRamps = [] {};
        h.LoadingFadeIn = [](float) {};
        h.LoadingFadeOut = [](float) {};
        h.LoadingProgress = [](const std::string&, int, int, float) {};
        return h;
    }();
    return host;
}

Config& Config::Instance() {
    static Config config;
    return config;
}

std::string Config::URLMINI() {
    constexpr const char* kKey = "mini_guide";
    const auto& services = AppServices::Get();
    // The shared map is passed over when there is no URL callback, no manager, or a manager that
    // has not loaded yet.
    if (URLManager* urls = services.URL ? services.URL() : nullptr; urls && urls->Loaded()) return urls->Get(kKey);
    URLManager own; // before the application loads its map (tests, tools)
    own.Load();
    return own.Get(kKey);
}

int Config::GetMaxRes() {
    const int device = Hooks().MaxTextureSize();
    // The floor is applied before the cap: a device answer of 1024 gives 2048, and 16384 gives
    // 4096.
    return std::min(std::max(device, 2048), MAX_RES);
}

// The first matching rule wins: MINI video, MINI image, then the presets. MINI with no media
// selected falls through to the presets at full scale.
void Config::ComputeRes(const ResRequest& rq, int& width, int& height) {
    const bool mini = rq.uiState == kUIStateMINI;
    if (mini && rq.mini.kind == Host::MiniMedia::Kind::Video) {
        // A quarter turn swaps the sides, so 3840x2160 at 90 degrees counts as 2160x3840; s is
        // then 2 and the result 1080x1920.
        const bool turned = rq.mini.rotation == 90 || rq.mini.rotation == 270;
        width = turned ? rq.mini.height : rq.mini.width;
        height = turned ? rq.mini.width : rq.mini.height;
        const float s = static_cast<float>(std::max(width, height)) / 1920.0f;
        // Only sizes with a long side above 1920 are scaled; smaller videos are never enlarged.
        if (s > 1.0f) {
            width = Engine::FloorToInt(static_cast<float>(width) / s);
            height = Engine::FloorToInt(static_cast<float>(height) / s);
            if (width % 2 != 0) width += 1;
            if (height % 2 != 0) height += 1;
        }
        return;
    }
    // An image keeps its own size and skips the cap, the scale and the even rounding below.
    if (mini && rq.mini.kind == Host::MiniMedia::Kind::Image) {
        width = rq.mini.width;
        height = rq.mini.height;
        return;
    }
    const bool full = mini || rq.highres;
    float p = 1.0f;
    switch (rq.previewResolution) {
    case 1: p = 0.5f; break;
    case 2: p = 0.25f; break;
    case 3: p = 0.1f; break;
    default: break;
    }
    float f = full ? 1.0f : p;
    // Replaces the preview factor rather than multiplying it, and gives way to highres.
    if (rq.uiState == kUIStateTP && !full) f = rq.tpDownSample;
    // Comes last so that a batch retry renders at half size even when highres asked for full
    // scale.
    if (rq.batchExporting && rq.batchRetrying) f = 0.5f;

    const int longSide = rq.exportPreset == 1 ? 1920 : 1280;
    const int shortSide = rq.exportPreset == 1 ? 1080 : 720;
    switch (rq.resolutionPreset) {
    case 0:
        width = longSide;
        height = shortSide;
        break;
    case 1:
        width = shortSide;
        height = longSide;
        break;
    case 2:
        width = shortSide;
        height = shortSide;
        break;
    case 3:
        // Saturates because a plain cast of a float outside the int range is undefined.
        width = Engine::SaturateToInt<int>(rq.customWidth);
        height = Engine::SaturateToInt<int>(rq.customHeight);
        break;
    // An unknown preset leaves width and height as passed in, so the caller must have set them.
    default: break;
    }
    // The cap comes before the scale: a custom side of 4000 with maxRes 2048 and f 0.5 becomes
    // 1024, not 2000.
    width = std::min(width, rq.maxRes);
    height = std::min(height, rq.maxRes);
    width = Engine::SaturateToInt<int>(static_cast<float>(width) * f);
    height = Engine::SaturateToInt<int>(static_cast<float>(height) * f);
    // Odd sides go up by one: 1002 at 0.5 is 501, which becomes 502.
    if (width % 2 != 0) width += 1;
    if (height % 2 != 0) height += 1;
}

int Config::CRFForQuality(const std::string& q) {
    if (q == "_low") return 40;
    if (q == "_medium") return 28;
    if (q == "_high") return 16;
    if (q == "_veryhigh") return 12;
    return 13;
}

float Config::BitrateForQuality(const std::string& q, float customMbps) {
    if (q == "_low") return 1.0f;
    if (q == "_medium") return 5.0f;
    if (q == "_high") return 14.0f;
    if (q == "_veryhigh") return 24.0f;
    return customMbps;
}

int Config::AudioBitRateForIndex(int index) {
    static const int rates[] = {32000, 64000, 128000, 192000, 256000, 320000};
    // An index outside 0 to 5, negative ones included, gives 448000.
    return index >= 0 && index < 6 ? rates[index] : 448000;
}

std::string Config::ProfileName(int codec, bool custom, int profileIndex) {
    if (codec == 1) return "main";
    // Without custom settings the index is fixed at 2, which ends as "high", as does any custom
    // index other than 0 and 1.
    const int index = custom ? profileIndex : 2;
    if (index == 0) return "baseline";
    if (index == 1) return "main";
    return "high";
}

const std::vector<std::string>& Config::MatCapMaterials() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        // Each entry joins a name and its icon path with a bar, from "M0|Icon:Texture/M0" to
        // "M25|Icon:Texture/M25".
        for (int i = 0; i < 26; ++i) v.push_back("M" + std::to_string(i) + "|Icon:Texture/M" + std::to_string(i));
        return v;
    }();
    return names;
}

const std::vector<std::string>& Config::RelectionEnvMaterials() {
    static const std::vector<std::string> names = {"E0", "E1", "E2", "E3", "E4", "E5"};
    return names;
}

bool Config::ShareProjectAvailable() {
    if (Env::IsAndroid() && Env::Store() == EStore::Universal) return false;
    return StringTable::Language() == ELanguage::Chinese;
}

float Config::LINE_WIDTH() const { return Env::IsPC() ? 4.0f : 8.0f; }

} // namespace Quorvel
