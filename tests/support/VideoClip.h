#pragma once
// A short clip made by ffmpeg from a lavfi source below the test's scratch folder, and a video
// layer of it whose decoder holds the frame at a given time, uploaded as the drawn frame uses it.
#include "media/QVAssetVideo.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "support/ScratchDataFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace QvTest {

// `source` is a lavfi graph ("color=c=red:s=64x32:r=10,..."); the file, or "" when ffmpeg fails.
inline std::string LavfiClip(const std::string& relative, const std::string& source, float seconds) {
    const std::string file = ScratchFile(relative).string();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    const std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i '" + source + "' -t " +
                            std::to_string(seconds) + " -c:v libx264 -pix_fmt yuv420p '" + file + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && std::filesystem::exists(file) ? file : std::string();
}

// A video layer of `file` under `parent`, its time line spanning the clip; null when it does not open.
inline std::shared_ptr<Quorvel::Logic::NodeMediaVideo> VideoClipLayer(Quorvel::Logic::NodeGroup& parent,
                                                                      const std::string& file) {
    auto asset = std::make_shared<Quorvel::Native::QVAssetVideo>(1.0f, nullptr);
    if (!asset->Init(file)) return nullptr;
    auto v = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaVideo>(asset, nullptr);
    v->ResetTimeLineData();
    parent.AddChild(v);
    return v;
}

// Decodes the frame at world time t (waiting for the decoder, bounded) and uploads it.
inline void FetchVideoFrame(Quorvel::Logic::NodeMediaVideo& v, float t) {
    v.Fetch(t);
    for (int i = 0; i < 1000 && v.IsLoading(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    v.RefreshNativeTex(t);
    v.OnFetched(t);
}

} // namespace QvTest
