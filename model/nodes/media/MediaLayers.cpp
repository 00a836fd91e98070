#include "model/nodes/media/MediaLayers.h"

#include "core/Config.h"
#include "core/Dispatcher.h"
#include "engine/log/Log.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/nodes/media/MediaLayerServices.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "project/MediaRegistry.h"

namespace Quorvel::Logic::MediaLayers {

namespace {

using Project::MediaRef;

// Opens an audio track and starts decoding it; a file without sound leaves the asset empty.
bool OpenAudio(Native::QVAssetAudio& audio) {
    if (!audio.Init(audio.AbsolutePath)) return false;
    audio.LoadAudio();
    return true;
}

void Collect(const std::shared_ptr<Node>& node, std::vector<MediaRef>& out) {
    MediaRef ref;
    ref.node = node;
    if (auto v = std::dynamic_pointer_cast<NodeMediaVideo>(node)) {
        if (!v->AssetVideo) return;
        ref.kind = MediaRef::Kind::Video;
        ref.getPath = [v] { return v->AssetVideo->AbsolutePath; };
        ref.setPath = [v](const std::string& p) { v->SetAssetPath(p); };
        ref.load = [v] {
            bool ok = v->AssetVideo->Handle() || v->AssetVideo->Init(v->AssetVideo->AbsolutePath);
            if (v->AssetAudio && !v->AssetAudio->PCM()) OpenAudio(*v->AssetAudio);
            v->lastPlayTime_ = NodeMediaVideo::kNoPlayTime;
            return ok;
        };
        ref.dispose = [v] {
            v->AssetVideo->Dispose();
            if (v->AssetAudio) v->AssetAudio->Dispose();
        };
    } else if (auto i = std::dynamic_pointer_cast<NodeMediaImage>(node)) {
        if (!i->AssetImage) return;
        ref.kind = MediaRef::Kind::Image;
        ref.getPath = [i] { return i->AssetImage->AbsolutePath; };
        ref.setPath = [i](const std::string& p) { i->SetAssetPath(p); };
        ref.load = [i] { return i->AssetImage->Texture || i->AssetImage->Init(i->AssetImage->AbsolutePath); };
        ref.dispose = [i] { i->AssetImage->Dispose(); };
    } else if (auto a = std::dynamic_pointer_cast<NodeMediaAudio>(node)) {
        if (!a->AssetAudio) return;
        ref.kind = MediaRef::Kind::Audio;
        ref.getPath = [a] { return a->AssetAudio->AbsolutePath; };
        ref.setPath = [a](const std::string& p) { a->SetAssetPath(p); };
        ref.load = [a] { return a->AssetAudio->PCM() || OpenAudio(*a->AssetAudio); };
        ref.dispose = [a] { a->AssetAudio->Dispose(); };
    } else {
        return;
    }
    out.push_back(std::move(ref));
}

// The layer for a picked file, its assets opened (an unreadable file gives a broken, empty layer)
// and its time line spanning the media.
std::shared_ptr<Node> MakeVideo(const std::string& path) {
    auto video = std::make_shared<Native::QVAssetVideo>(1.0f, nullptr);
    video->Init(path);
    std::shared_ptr<Native::QVAssetAudio> audio;
    if (video->HasAudio) {
        audio = std::make_shared<Native::QVAssetAudio>();
        audio->AbsolutePath = path;
    }
    auto node = Node::New<NodeMediaVideo>(video, audio);
    node->ResetTimeLineData();
    return node;
}

std::shared_ptr<Node> MakeImage(const std::string& path) {
    auto image = std::make_shared<Native::QVAssetImage>();
    image->Init(path);
    return Node::New<NodeMediaImage>(image);
}

std::shared_ptr<Node> MakeAudio(const std::string& path) {
    auto audio = std::make_shared<Native::QVAssetAudio>();
    audio->Init(path);
    return Node::New<NodeMediaAudio>(audio);
}

} // namespace

void Install() {
    (void)NodeMedia::StaticType();
    (void)NodeMediaVideo::StaticType();
    (void)NodeMediaImage::StaticType();
    (void)NodeMediaAudio::StaticType();
    (void)Data::DataTimeRemap::StaticType();
    (void)Data::DataSpeedRamp::StaticType();
    Config::Hooks().RebuildSpeedRamps = [] { Data::DataSpeedRamp::RebuildAll(OpenProject::Current().Root.get()); };
    auto& s = MediaLayerServices::Get();
    // Deferred work of the time props runs on the application's dispatcher; without one (a
    // command-line export) it is dropped: the speed ramp's cache also fills on first use.
    s.Enqueue = [](std::function<void()> action, int delay) {
        if (auto* d = Dispatcher::Main()) d->Enqueue(std::move(action), delay);
    };
    s.EnqueuePointerUpAction = [](std::function<void()> action) {
        if (auto* d = Dispatcher::Main()) d->EnqueuePointerUpAction(std::move(action));
    };
    static bool collecting = false; // the registry keeps every collector it is given
    if (!collecting) Project::MediaRegistry::AddCollector(NodeMedia::StaticType().Name(), Collect);
    collecting = true;
    Project::MediaRegistry::SetFactory(EMedia::Video, MakeVideo);
    Project::MediaRegistry::SetFactory(EMedia::Image, MakeImage);
    Project::MediaRegistry::SetFactory(EMedia::Audio, MakeAudio);
}

namespace {
// Wherever the media layers are linked in, the reader and the file manager know them.
[[maybe_unused]] const bool kInstalled = (Install(), true);
} // namespace

} // namespace Quorvel::Logic::MediaLayers
