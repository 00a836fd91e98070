// The preview's sound: when the fetch manager starts playing, the audio sampler pulls the open
// project's mix (the root group) from the layer tree on the audio thread.
#include "app/App.h"
#include "model/ProjectConfig.h"
#include "media/audio/AudioSampler.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeAudioMix.h"
#include "model/playback/PlaybackServices.h"

#include <memory>

namespace Quorvel {

namespace {

// One mix per open root, so playing again keeps the sampler's cached spectra.
std::shared_ptr<Logic::AudioMixSource> MixOfRoot() {
    static std::weak_ptr<Logic::NodeGroup> mixedRoot;
    static std::shared_ptr<Logic::AudioMixSource> mix;
    if (!OpenProject::Current().Root) return nullptr;
    if (!mix || mixedRoot.lock() != OpenProject::Current().Root) {
        mix = std::make_shared<Logic::NodeAudioMix>(OpenProject::Current().Root);
        mixedRoot = OpenProject::Current().Root;
    }
    return mix;
}

} // namespace

void App::FollowOpenProjectAudio() {
    if (!AudioSampler || !OpenProject::Current().Root) return;
    auto mix = MixOfRoot();
    const float duration = OpenProject::Current().Root->GetTimeLineDuration();
    float fps = ProjectConfig::Instance().FPS();
    if (!(fps > 0.0f)) fps = 30.0f; // as the sampler keeps it
    const auto current = AudioSampler->GetProject();
    if (!current || current->source != mix || current->duration != duration || current->fps != fps)
        AudioSampler->SetProject(std::move(mix), duration, fps);
    if (AudioSampler->CurrentSamples().empty()) AudioSampler->InitSpectrumContext();
}

void App::InstallAudioPlayback() {
    auto& ps = Logic::PlaybackServices::Get();
    ps.PlayAudio = [](Logic::Node& node) {
        if (!AudioSampler || !OpenProject::Current().Root) return;
        FollowOpenProjectAudio();
        if (SoundOutput) AudioSampler->Play(node, false);
    };
    ps.StopAudio = [] {
        if (AudioSampler) AudioSampler->Stop();
    };
    ps.ClearAudioBuffer = [] {
        if (AudioSampler) AudioSampler->ClearBuffer();
    };
}

} // namespace Quorvel
