#include "core/Config.h"

#include "media/QVAssetAudio.h"
#include "media/audio/AudioSampler.h"
#include "model/nodes/media/NodeMedia.h"

#include "app/App.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Logger.h"
#include "core/StringTable/StringTable.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/ConstParams.h"
#include "render/RenderManager.h"

#include "engine/base/Numbers.h"
#include "engine/base/Text.h"
#include "engine/gpu/GpuCaps.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace Quorvel {

namespace {
constexpr int kUIStateExport = 4;
constexpr int kUIStateMINI = 6;
constexpr int kUIStateTP = 7;

bool IsEditorScreen(int s) { return (s >= 0 && s <= 3) || s == 8; }
} // namespace

Config::Host& Config::Hooks() {
    static Host host = [] {
        Host h;
        h.IsBatchRetrying = [] { return false; };
        h.TPDownSampleFactor = [] { return 1.0f; };
        h.MaxTextureSize = [] { return Engine::GpuCaps::Get().maxTextureSize; };
        h.MiniSelection = [] { return Host::MiniMedia{}; };
        h.ResetTimeBarForSelection = [] { QV_PENDING("UITimeBar.ResetTimeLine"); };
        h.ActivateTimeBarForRoot = [] { QV_PENDING("UITimeBar.Activate"); };
        h.ClearFrameCache = [] { QV_PENDING("FetchManager.Clear"); };
        h.ResetViewport = [] { QV_PENDING("UIViewport.Reset"); };
        h.RefreshAfterResize = [] { QV_PENDING("frame cache clear, root redraw and tool refresh"); };
        h.CleanPrefetch = [] { QV_PENDING("PrefetchManager.Clean"); };
        h.RebuildSpeedRamps = [] { QV_PENDING("DataSpeedRamp.RebuildCache"); };
        h.LoadingFadeIn = [](float) { QV_PENDING("UILoading.FadeIn"); };
        h.LoadingFadeOut = [](float) { QV_PENDING("UILoading.FadeOut"); };
        h.LoadingProgress = [](const std::string&, int, int, float) { QV_PENDING("UILoading.ShowProgress"); };
        return h;
    }();
    return host;
}

Config& Config::Instance() {
    static Config config;
    return config;
}

int Config::GetMaxRes() {
    const int device = Hooks().MaxTextureSize();
    return std::min(std::max(device, 2048), MAX_RES);
}

void Config::ComputeRes(const ResRequest& rq, int& width, int& height) {
    const bool mini = rq.uiState == kUIStateMINI;
    if (mini && rq.mini.kind == Host::MiniMedia::Kind::Video) {
        const bool turned = rq.mini.rotation == 90 || rq.mini.rotation == 270;
        width = turned ? rq.mini.height : rq.mini.width;
        height = turned ? rq.mini.width : rq.mini.height;
        const float s = static_cast<float>(std::max(width, height)) / 1920.0f;
        if (s > 1.0f) {
            width = Engine::FloorToInt(static_cast<float>(width) / s);
            height = Engine::FloorToInt(static_cast<float>(height) / s);
            if (width % 2 != 0) width += 1;
            if (height % 2 != 0) height += 1;
        }
        return;
    }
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
    if (rq.uiState == kUIStateTP && !full) f = rq.tpDownSample;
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
        width = Engine::SaturateToInt<int>(rq.customWidth);
        height = Engine::SaturateToInt<int>(rq.customHeight);
        break;
    default: break;
    }
    width = std::min(width, rq.maxRes);
    height = std::min(height, rq.maxRes);
    width = Engine::SaturateToInt<int>(static_cast<float>(width) * f);
    height = Engine::SaturateToInt<int>(static_cast<float>(height) * f);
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
    return index >= 0 && index < 6 ? rates[index] : 448000;
}

std::string Config::ProfileName(int codec, bool custom, int profileIndex) {
    if (codec == 1) return "main";
    const int index = custom ? profileIndex : 2;
    if (index == 0) return "baseline";
    if (index == 1) return "main";
    return "high";
}

const std::vector<std::string>& Config::MatCapMaterials() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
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

// ---------------------------------------------------------------- live getters

namespace Quorvel {

namespace {

std::shared_ptr<Data::DataProjectSetting> SettingsOf(const std::shared_ptr<Logic::NodeGroup>& root) {
    return root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
}

Data::BaseParam* FindSetting(const Data::DataProjectSetting* s, const std::string& key) {
    if (!s) return nullptr;
    return s->GetParam(key).get();
}

std::optional<int> EnumIndex(const Data::DataProjectSetting* s, const std::string& key) {
    auto* p = dynamic_cast<Data::PEnumConst*>(FindSetting(s, key));
    if (!p) return std::nullopt;
    return Data::TruncToInt(p->Value);
}

std::string EnumOption(const Data::DataProjectSetting* s, const std::string& key, bool useDefault = false) {
    auto* p = dynamic_cast<Data::PEnumConst*>(FindSetting(s, key));
    if (!p) return "";
    const int i = Data::TruncToInt(useDefault ? p->OriValue : p->Value);
    if (i < 0 || i >= static_cast<int>(p->Enums.size())) return "";
    return p->Enums[static_cast<size_t>(i)];
}

// The custom resolution's sides (width, height), none without that setting.
std::optional<std::pair<float, float>> CustomResolution(const Data::DataProjectSetting* s) {
    auto* p = dynamic_cast<Data::PResConst*>(FindSetting(s, "_resolution"));
    if (!p) return std::nullopt;
    return std::make_pair(p->Width(), p->Height());
}

std::optional<float> FloatValue(const Data::DataProjectSetting* s, const std::string& key) {
    auto* p = dynamic_cast<Data::ConstParam*>(FindSetting(s, key));
    if (!p) return std::nullopt;
    return p->Value;
}

EUIState UIState() {
    return OpenProject::Current().Context ? OpenProject::Current().Context->UIState() : EUIState::Prop;
}

bool IsBatchExporting() { return OpenProject::Current().Context && OpenProject::Current().Context->IsBatchExporting(); }

} // namespace

std::shared_ptr<Data::DataProjectSetting> Config::Settings() const { return SettingsOf(OpenProject::Current().Root); }

float Config::FPS() {
    const EUIState state = UIState();
    if (state == EUIState::MINI && Hooks().MiniSelection().kind == Host::MiniMedia::Kind::Video &&
        OpenProject::Current().Context)
        return OpenProject::Current().Context->MINIFPS;
    if (auto s = Settings()) {
        if (FPSCahced > 0.0f && IsEditorScreen(static_cast<int>(state))) return FPSCahced;
        if (auto fps = FloatValue(s.get(), "_fps")) {
            FPSCahced = *fps;
            return *fps;
        }
        return 30.0f;
    }
    if (auto temp = SettingsOf(OpenProject::Current().TempRoot))
        if (auto fps = FloatValue(temp.get(), "_fps")) return *fps;
    return 30.0f;
}

void Config::GetRes(int& width, int& height, bool highres) {
    auto s = Settings();
    ResRequest rq;
    rq.uiState = static_cast<int>(UIState());
    rq.mini = rq.uiState == kUIStateMINI ? Hooks().MiniSelection() : Host::MiniMedia{};
    rq.highres = highres || (OpenProject::Current().Context && OpenProject::Current().Context->ForceHighResolution);
    rq.tpDownSample = Hooks().TPDownSampleFactor();
    rq.batchExporting = IsBatchExporting();
    rq.batchRetrying = rq.batchExporting && Hooks().IsBatchRetrying();
    rq.previewResolution = EnumIndex(s.get(), "_preview_resolution").value_or(0);
    rq.resolutionPreset = EnumIndex(s.get(), "_resolution_preset").value_or(3);
    if (rq.uiState == kUIStateExport) rq.exportPreset = EnumIndex(s.get(), "_export_resolution_preset").value_or(-1);
    if (auto res = CustomResolution(s.get())) {
        rq.customWidth = res->first;
        rq.customHeight = res->second;
    }
    rq.maxRes = GetMaxRes();
    width = height = 0;
    ComputeRes(rq, width, height);
}

int Config::ResWidth() {
    int w = 0, h = 0;
    GetRes(w, h, OpenProject::Current().Context && OpenProject::Current().Context->ForceHighResolution);
    return w;
}

int Config::ResHeight() {
    int w = 0, h = 0;
    GetRes(w, h, OpenProject::Current().Context && OpenProject::Current().Context->ForceHighResolution);
    return h;
}

int Config::PreviewRenderMode() const { return EnumIndex(Settings().get(), "_preview_render_mode").value_or(0); }

int Config::CRF() const { return CRFForQuality(EnumOption(Settings().get(), "_export_quality_preset")); }

float Config::VideoBitrate() const {
    auto s = Settings();
    const std::string quality = UIState() == EUIState::MINI ? "_high" : EnumOption(s.get(), "_export_quality_preset");
    return BitrateForQuality(quality, FloatValue(s.get(), "_export_video_bitrate").value_or(0.0f));
}

std::string Config::CompressionPreset() const {
    auto s = Settings();
    const bool custom = EnumOption(s.get(), "_export_quality_preset") == "_custom";
    const std::string option = EnumOption(s.get(), "_export_compression_preset", !custom);
    return option.empty() ? option : Engine::LowerAscii(option.substr(1));
}

int Config::Codec() const {
    if (Env::IsAndroid() || Env::IsWindows()) return 0;
    return EnumIndex(Settings().get(), "_export_codec").value_or(0);
}

std::string Config::Profile() const {
    auto s = Settings();
    const bool custom = EnumOption(s.get(), "_export_quality_preset") == "_custom";
    return ProfileName(Codec(), custom, EnumIndex(s.get(), "_export_h264_profile").value_or(2));
}

int Config::AudioBitRate() const {
    return AudioBitRateForIndex(EnumIndex(Settings().get(), "_audio_settings/_audio_bit_rate").value_or(-1));
}

bool Config::AppednTemplate() const {
    auto s = Settings();
    const EUIState state = UIState();
    if (!s || state == EUIState::TP || state == EUIState::MINI) return false;
    const auto res = CustomResolution(s.get());
    if (!res || res->first < 719.0f || res->second < 719.0f) return false;
    return FloatValue(s.get(), "_export_template_settings/_export_append_template").value_or(0.0f) != 0.0f;
}

std::int64_t Config::TotalSamples() const {
    if (!OpenProject::Current().Root) return 0;
    const double samples = static_cast<double>(OpenProject::Current().Root->GetTimeLineDuration()) * AudioSampleRate;
    return Engine::SaturateToInt<std::int64_t>(samples);
}

void Config::OnProjectSettingChanged(const std::string& name, int changeType) {
    if (changeType != static_cast<int>(Data::EDataChange::Set)) return;
    FPSCahced = -1.0f;
    Logger::Log("Project Setting Changed:" + name);
    if (name == "_resolution_width" || name == "_resolution_height" || name == "_resolution_preset" ||
        name == "_export_resolution_preset" || name == "_preview_resolution") {
        UpdateResolution(true);
    } else if (name == "_audio_sample_rate" || name == "_audio_channel") {
        ReSampleAudios();
    } else if (name == "_fps") {
        if (!IsBatchExporting()) Hooks().ResetTimeBarForSelection();
        if (OpenProject::Current().Root) Hooks().RebuildSpeedRamps();
    } else if (name == "_preview_render_mode") {
        Hooks().ActivateTimeBarForRoot();
    }
    FPSCahced = -1.0f;
    Hooks().ClearFrameCache();
}

void Config::WatchProjectSettings(Logic::NodeGroup& root) {
    auto setting = root.GetProp<Data::DataProjectSetting>();
    if (!setting) return;
    auto cb = Data::MakeValueChanged([](const std::string& name, Data::EDataChange change) {
        Instance().OnProjectSettingChanged(name, static_cast<int>(change));
    });
    for (const auto& [key, param] : setting->Params)
        if (param) param->SetOnValueChanged(cb);
}

void Config::UpdateResolution(bool cleanPrefetch) {
    const bool batch = IsBatchExporting();
    if (!batch && OpenProject::Current().Output)
        OpenProject::Current().Output->ResetRTRecursive(OpenProject::Current().Context &&
                                                        OpenProject::Current().Context->ForceHighResolution);
    Hooks().ResetViewport();
    if (OpenProject::Current().Root) {
        std::vector<std::shared_ptr<Data::NData>> props;
        OpenProject::Current().Root->GeAllProps(props);
        for (const auto& p : props)
            if (p) p->ResetResolution();
    }
    if (!batch) Hooks().RefreshAfterResize();
    if (cleanPrefetch && !batch) Hooks().CleanPrefetch();
}

void Config::RetrieveAllAudios(Logic::Node& node, std::vector<std::shared_ptr<Native::QVAssetAudio>>& result) {
    std::vector<std::shared_ptr<Logic::NodeMedia>> medias;
    node.GetAllMedias(medias);
    for (const auto& m : medias)
        if (m->AssetAudio && m->AssetAudio->PCM()) result.push_back(m->AssetAudio);
}

void Config::ReSampleAudios() {
    std::vector<std::shared_ptr<Native::QVAssetAudio>> audios;
    if (OpenProject::Current().Root) RetrieveAllAudios(*OpenProject::Current().Root, audios);
    if (audios.empty()) return;
    for (const auto& a : audios) a->Dispose();
    resamplingAudios_ = std::move(audios);
    curResamplingIndex_ = 0;
    lastResamplingIndex_ = -1;
    resampling_ = true;
    if (App::AudioSampler) App::AudioSampler->ResetSpectrumContext();
    Hooks().LoadingFadeIn(0.9f);
}

void Config::UpdateResampling() {
    if (!resampling_ || resamplingAudios_.empty()) return;
    const int i = curResamplingIndex_;
    auto& audio = resamplingAudios_[static_cast<size_t>(i)];
    if (i != lastResamplingIndex_) {
        lastResamplingIndex_ = i;
        if (audio->Init(audio->Path())) audio->LoadAudio(AudioSampleRate, AudioChannels);
    } else if (!audio->IsLoading()) {
        if (++curResamplingIndex_ >= static_cast<int>(resamplingAudios_.size())) {
            resampling_ = false;
            resamplingAudios_.clear();
            Hooks().LoadingFadeOut(0.25f);
            return;
        }
    }
    const int shown = curResamplingIndex_;
    Hooks().LoadingProgress("_loading", shown + 1, static_cast<int>(resamplingAudios_.size()),
                            resamplingAudios_[static_cast<size_t>(shown)]->GetLoadedPercentage());
}

} // namespace Quorvel
