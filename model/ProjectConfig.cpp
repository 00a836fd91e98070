/*
 * Turns the open project's settings prop into the numbers that rendering, encoding and audio need,
 * and reacts when one of those settings changes. Reads go from the current root through a keyed
 * lookup that gives "no value" for a missing or differently typed parameter, and the getters then
 * apply their own fallbacks. WatchProjectSettings routes changes back to the singleton, which
 * drops the cached frame rate and resets sizes, queues audio or refreshes the time bar.
 * Re-decoding is a small state machine: ReSampleAudios fills the queue, and repeated
 * UpdateResampling calls work through it one asset at a time.
 */
#include "model/ProjectConfig.h"

#include "core/AppServices.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Logger.h"
#include "media/QVAssetAudio.h"
#include "media/audio/AudioSampler.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMedia.h"
#include "model/params/ConstParams.h"
#include "model/playback/Playback.h"

#include "engine/base/Numbers.h"
#include "engine/base/Text.h"

#include <optional>


namespace Quorvel {

namespace {

// GetRes compares these with the UI state cast to int, so they must keep the values of the
// matching EUIState enumerators.
constexpr int kUIStateExport = 4;
constexpr int kUIStateMINI = 6;

// The states in which FPS may answer from its cache; in state 4, for instance, it reads the
// setting again.
bool IsEditorScreen(int s) { return (s >= 0 && s <= 3) || s == 8; }

std::shared_ptr<Data::DataProjectSetting> SettingsOf(const std::shared_ptr<Logic::NodeGroup>& root) {
    return root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
}

// The pointer is borrowed, so a caller must keep the settings' shared_ptr alive while using it. A
// null `s` gives null, which the casts in the helpers below turn into their empty result.
Data::BaseParam* FindSetting(const Data::DataProjectSetting* s, const std::string& key) {
    if (!s) return nullptr;
    return s->GetParam(key).get();
}

// Empty rather than 0 when the setting is absent or no PEnumConst, so that each caller can choose
// its own default with value_or.
std::optional<int> EnumIndex(const Data::DataProjectSetting* s, const std::string& key) {
    auto* p = dynamic_cast<Data::PEnumConst*>(FindSetting(s, key));
    if (!p) return std::nullopt;
    return Data::TruncToInt(p->Value);
}

std::string EnumOption(const Data::DataProjectSetting* s, const std::string& key, bool useDefault = false) {
    auto* p = dynamic_cast<Data::PEnumConst*>(FindSetting(s, key));
    if (!p) return "";
    const int i = Data::TruncToInt(useDefault ? p->OriValue : p->Value);
    // The index comes from a stored number and may not fit the list: with 3 options, -1 and 3 both
    // give "" instead of reading outside Enums.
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

// Without a context the state counts as Prop, so callers need no null check of their own.
EUIState UIState() {
    return OpenProject::Current().Context ? OpenProject::Current().Context->UIState() : EUIState::Prop;
}

bool IsBatchExporting() { return OpenProject::Current().Context && OpenProject::Current().Context->IsBatchExporting(); }

} // namespace

ProjectConfig& ProjectConfig::Instance() {
    static ProjectConfig config;
    return config;
}

std::shared_ptr<Data::DataProjectSetting> ProjectConfig::Settings() const {
    return SettingsOf(OpenProject::Current().Root);
}

// Sources in order: the context's MINIFPS while a video is selected in the MINI state, the cache,
// the project's "_fps", the temporary root's "_fps" if no project settings exist, and finally 30.
float ProjectConfig::FPS() {
    const EUIState state = UIState();
    if (state == EUIState::MINI && Config::Hooks().MiniSelection().kind == Config::Host::MiniMedia::Kind::Video &&
        OpenProject::Current().Context)
        return OpenProject::Current().Context->MINIFPS;
    if (auto s = Settings()) {
        // A value of 0 or less marks the cache as empty. It is filled in any state but read back
        // only on the editor screens.
        if (FPSCahced > 0.0f && IsEditorScreen(static_cast<int>(state))) return FPSCahced;
        if (auto fps = FloatValue(s.get(), "_fps")) {
            FPSCahced = *fps;
            return *fps;
        }
        // The fallback is not cached, so an "_fps" parameter that appears later is picked up on
        // the next call.
        return 30.0f;
    }
    if (auto temp = SettingsOf(OpenProject::Current().TempRoot))
        if (auto fps = FloatValue(temp.get(), "_fps")) return *fps;
    return 30.0f;
}

// Collects settings, UI state and batch state into one request and leaves the arithmetic to
// Config::ComputeRes. Without project settings the lookups get a null pointer and the value_or
// defaults apply.
void ProjectConfig::GetRes(int& width, int& height, bool highres) {
    auto s = Settings();
    Config::ResRequest rq;
    rq.uiState = static_cast<int>(UIState());
    rq.mini = rq.uiState == kUIStateMINI ? Config::Hooks().MiniSelection() : Config::Host::MiniMedia{};
    rq.highres = highres || (OpenProject::Current().Context && OpenProject::Current().Context->ForceHighResolution);
    rq.tpDownSample = Config::Hooks().TPDownSampleFactor();
    rq.batchExporting = IsBatchExporting();
    rq.batchRetrying = rq.batchExporting && Config::Hooks().IsBatchRetrying();
    rq.previewResolution = EnumIndex(s.get(), "_preview_resolution").value_or(0);
    rq.resolutionPreset = EnumIndex(s.get(), "_resolution_preset").value_or(3);
    // Set in the export state alone; otherwise the field keeps the default of ResRequest.
    if (rq.uiState == kUIStateExport) rq.exportPreset = EnumIndex(s.get(), "_export_resolution_preset").value_or(-1);
    if (auto res = CustomResolution(s.get())) {
        rq.customWidth = res->first;
        rq.customHeight = res->second;
    }
    rq.maxRes = Config::GetMaxRes();
    // Zeroed first, so the caller's old values never pass for a result if ComputeRes writes
    // nothing.
    width = height = 0;
    Config::ComputeRes(rq, width, height);
}

// Computes both sides and drops the height; code that needs both can call GetRes once.
int ProjectConfig::ResWidth() {
    int w = 0, h = 0;
    GetRes(w, h, OpenProject::Current().Context && OpenProject::Current().Context->ForceHighResolution);
    return w;
}

int ProjectConfig::ResHeight() {
    int w = 0, h = 0;
    GetRes(w, h, OpenProject::Current().Context && OpenProject::Current().Context->ForceHighResolution);
    return h;
}

// The temporary shared_ptr lives until the end of the full expression, which keeps the borrowed
// pointer valid during the lookup.
int ProjectConfig::PreviewRenderMode() const { return EnumIndex(Settings().get(), "_preview_render_mode").value_or(0); }

int ProjectConfig::CRF() const { return Config::CRFForQuality(EnumOption(Settings().get(), "_export_quality_preset")); }

float ProjectConfig::VideoBitrate() const {
    auto s = Settings();
    // The MINI state uses "_high" whatever quality the project has stored.
    const std::string quality = UIState() == EUIState::MINI ? "_high" : EnumOption(s.get(), "_export_quality_preset");
    return Config::BitrateForQuality(quality, FloatValue(s.get(), "_export_video_bitrate").value_or(0.0f));
}

std::string ProjectConfig::CompressionPreset() const {
    auto s = Settings();
    const bool custom = EnumOption(s.get(), "_export_quality_preset") == "_custom";
    // The stored compression choice counts only with "_custom" quality; any other quality takes
    // the parameter's original option.
    const std::string option = EnumOption(s.get(), "_export_compression_preset", !custom);
    // Drops the leading character and lowers the rest, so "_Abc" becomes "abc". The empty check
    // must come first, since substr(1) throws on an empty string.
    return option.empty() ? option : Engine::LowerAscii(option.substr(1));
}

int ProjectConfig::Codec() const {
    // These platforms ignore the stored codec, and Profile follows because it asks Codec() rather
    // than the setting.
    if (Env::IsAndroid() || Env::IsWindows()) return 0;
    return EnumIndex(Settings().get(), "_export_codec").value_or(0);
}

std::string ProjectConfig::Profile() const {
    auto s = Settings();
    const bool custom = EnumOption(s.get(), "_export_quality_preset") == "_custom";
    return Config::ProfileName(Codec(), custom, EnumIndex(s.get(), "_export_h264_profile").value_or(2));
}

int ProjectConfig::AudioBitRate() const {
    return Config::AudioBitRateForIndex(EnumIndex(Settings().get(), "_audio_settings/_audio_bit_rate").value_or(-1));
}

bool ProjectConfig::AppednTemplate() const {
    auto s = Settings();
    const EUIState state = UIState();
    if (!s || state == EUIState::TP || state == EUIState::MINI) return false;
    const auto res = CustomResolution(s.get());
    // Both sides must reach 719: 1280 x 720 passes, 1280 x 718 does not. A project without a
    // custom resolution is refused too.
    if (!res || res->first < 719.0f || res->second < 719.0f) return false;
    return FloatValue(s.get(), "_export_template_settings/_export_append_template").value_or(0.0f) != 0.0f;
}

std::int64_t ProjectConfig::TotalSamples() const {
    if (!OpenProject::Current().Root) return 0;
    // Multiplied as double because a float holds whole numbers exactly only up to 16,777,216,
    // which at 44,100 samples a second is little more than six minutes.
    const double samples = static_cast<double>(OpenProject::Current().Root->GetTimeLineDuration()) *
                           Config::AudioSampleRate;
    return Engine::SaturateToInt<std::int64_t>(samples);
}

void ProjectConfig::OnProjectSettingChanged(const std::string& name, int changeType) {
    if (changeType != static_cast<int>(Data::EDataChange::Set)) return;
    // Cleared before the branches, so that whatever they trigger reads the new frame rate.
    FPSCahced = -1.0f;
    Logger::Log("Project Setting Changed:" + name);
    if (name == "_resolution_width" || name == "_resolution_height" || name == "_resolution_preset" ||
        name == "_export_resolution_preset" || name == "_preview_resolution") {
        UpdateResolution(true);
    } else if (name == "_audio_sample_rate" || name == "_audio_channel") {
        ReSampleAudios();
    } else if (name == "_fps") {
        if (!IsBatchExporting()) Config::Hooks().ResetTimeBarForSelection();
        if (OpenProject::Current().Root) Config::Hooks().RebuildSpeedRamps();
    } else if (name == "_preview_render_mode") {
        Config::Hooks().ActivateTimeBarForRoot();
    }
    // Cleared again in case a branch called FPS() and refilled it. This and the frame cache reset
    // run for every Set change, even for names without a branch.
    FPSCahced = -1.0f;
    Logic::Playback::ClearFrameCache();
}

void ProjectConfig::WatchProjectSettings(Logic::NodeGroup& root) {
    auto setting = root.GetProp<Data::DataProjectSetting>();
    if (!setting) return;
    // The callback captures nothing and looks up the singleton when it fires, so one object can
    // serve all parameters and does not depend on `root` staying alive.
    auto cb = Data::MakeValueChanged([](const std::string& name, Data::EDataChange change) {
        ProjectConfig::Instance().OnProjectSettingChanged(name, static_cast<int>(change));
    });
    for (const auto& [key, param] : setting->Params)
        if (param) param->SetOnValueChanged(cb);
}

void ProjectConfig::UpdateResolution(bool cleanPrefetch) {
    const bool batch = IsBatchExporting();
    // During a batch export the render targets, playback refresh and prefetch are left alone; the
    // viewport and the props are reset either way.
    if (!batch && OpenProject::Current().Output)
        OpenProject::Current().Output->ResetRTRecursive(OpenProject::Current().Context &&
                                                        OpenProject::Current().Context->ForceHighResolution);
    Config::Hooks().ResetViewport();
    if (OpenProject::Current().Root) {
        std::vector<std::shared_ptr<Data::NData>> props;
        OpenProject::Current().Root->GeAllProps(props);
        for (const auto& p : props)
            if (p) p->ResetResolution();
    }
    if (!batch) Logic::Playback::RefreshAfterResize();
    if (cleanPrefetch && !batch) Logic::Playback::CleanPrefetch();
}

// Appends to `result` without clearing it, skipping layers that have no audio asset or no PCM
// data.
void ProjectConfig::RetrieveAllAudios(Logic::Node& node, std::vector<std::shared_ptr<Native::QVAssetAudio>>& result) {
    std::vector<std::shared_ptr<Logic::NodeMedia>> medias;
    node.GetAllMedias(medias);
    for (const auto& m : medias)
        if (m->AssetAudio && m->AssetAudio->PCM()) result.push_back(m->AssetAudio);
}

void ProjectConfig::ReSampleAudios() {
    std::vector<std::shared_ptr<Native::QVAssetAudio>> audios;
    if (OpenProject::Current().Root) RetrieveAllAudios(*OpenProject::Current().Root, audios);
    if (audios.empty()) return;
    // Disposed only after the list is complete, because RetrieveAllAudios selects assets by their
    // PCM data.
    for (const auto& a : audios) a->Dispose();
    resamplingAudios_ = std::move(audios);
    curResamplingIndex_ = 0;
    // Differs from the current index 0, which makes the first UpdateResampling call start the
    // first asset.
    lastResamplingIndex_ = -1;
    resampling_ = true;
    if (Logic::AudioSampler* sampler = AppServices::Get().AudioSampler()) sampler->ResetSpectrumContext();
    Config::Hooks().LoadingFadeIn(0.9f);
}

void ProjectConfig::UpdateResampling() {
    if (!resampling_ || resamplingAudios_.empty()) return;
    const int i = curResamplingIndex_;
    auto& audio = resamplingAudios_[static_cast<size_t>(i)];
    // An index not seen before means the asset must be started; later calls wait for it. With two
    // assets: start 0, wait, advance to 1, start 1, wait, finish.
    if (i != lastResamplingIndex_) {
        lastResamplingIndex_ = i;
        // If Init fails nothing is loaded, and the pass moves on once the asset reports that it is
        // not loading.
        if (audio->Init(audio->Path())) audio->LoadAudio(Config::AudioSampleRate, Config::AudioChannels);
    } else if (!audio->IsLoading()) {
        if (++curResamplingIndex_ >= static_cast<int>(resamplingAudios_.size())) {
            resampling_ = false;
            resamplingAudios_.clear();
            Config::Hooks().LoadingFadeOut(0.25f);
            // The list is empty by now, so falling through to the progress report would index past
            // its end.
            return;
        }
    }
    // Read again after the possible increment, so the progress shown belongs to the asset that is
    // current now.
    const int shown = curResamplingIndex_;
    Config::Hooks().LoadingProgress("_loading", shown + 1, static_cast<int>(resamplingAudios_.size()),
                                    resamplingAudios_[static_cast<size_t>(shown)]->GetLoadedPercentage());
}

} // namespace Quorvel
