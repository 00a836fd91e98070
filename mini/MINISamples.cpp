/*
 * Renders short video clips frame by frame and wraps each in a saved project, so a library has
 * templates to open. Make walks the list from All; for each entry without a marker file it encodes
 * a clip and its thumbnail, builds a node tree around the clip and exposes some transform
 * parameters. Saving goes through the shared OpenProject, whose root is swapped for the new one
 * just for that call. Make writes the markers last, after a successful save, so an entry that
 * failed on the way is tried again next time.
 */
#include "mini/MINISamples.h"
#include "model/OpenProject.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/ui/PngFile.h"
#include "media/native/QVNative.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/BaseParam.h"
#include "model/params/GroupParam.h"
#include "project/FileManager.h"
#include "project/MediaRegistry.h"

namespace Quorvel::MINI {

namespace fs = std::filesystem;

namespace {

constexpr int kW = 360, kH = 640, kFps = 25;

// 360 x 640 becomes 90 x 160. A divisor of both sides lets the samples cover the whole frame
// evenly.
constexpr int kThumbScale = 4;

// The library tile's picture: the clip's first frame, a quarter of its size.
bool WriteThumb(const fs::path& file, const std::vector<std::uint8_t>& frame) {
    const int w = kW / kThumbScale, h = kH / kThumbScale;
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Takes the top-left pixel of each 4 x 4 block without averaging; the last one read is
            // column 356 of row 636, still inside the frame.
            const std::uint8_t* from = &frame[(static_cast<size_t>(y * kThumbScale) * kW + x * kThumbScale) * 4];
            unsigned char* to = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4]; // rows bottom first
            std::copy(from, from + 4, to);
        }
    return Engine::UI::WritePngFile(file.string(), w, h, rgba);
}

// Four seconds of colour bands sliding at a speed and hue of their own; the first frame also
// becomes `thumb`.
bool WriteClip(const fs::path& file, const fs::path& thumb, float hue) {
    qv_enc_params p{};
    // p.path only points into this string, so the string must live on as a local; a temporary
    // would leave the pointer dangling before the encoder opens.
    const std::string path = file.string();
    p.path = path.c_str();
    p.width = kW;
    p.height = kH;
    p.fps = kFps;
    p.codec = QV_CODEC_H264;
    p.crf = 28;
    p.preset = "ultrafast";
    p.pixel_format = QV_PIXEL_RGBA;
    qv_enc* enc = qv_enc_open(&p);
    if (!enc) return false;
    std::vector<std::uint8_t> frame(static_cast<size_t>(kW) * kH * 4);
    bool ok = true;
    // 100 frames, 0 to 99; the first frame the encoder refuses ends the loop.
    for (int f = 0; f < 4 * kFps && ok; ++f) {
        const float t = static_cast<float>(f) / kFps;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The sine makes three full waves down the height, and each second shifts it by
                // another three quarters of a wave.
                const float band = std::sin((static_cast<float>(y) / kH * 6.0f + t * 1.5f) * 3.14159f);
                const float v = 0.5f + 0.5f * band;
                std::uint8_t* px = &frame[(static_cast<size_t>(y) * kW + x) * 4];
                // The band brightness v drives red and green only, weighted by the hue: hue 0
                // gives red full weight and green about a quarter. Blue ignores the bands and
                // rises from 0.3 at the left edge towards 1 at the right.
                px[0] = static_cast<std::uint8_t>(255.0f * v * (0.5f + 0.5f * std::cos(hue)));
                px[1] = static_cast<std::uint8_t>(255.0f * v * (0.5f + 0.5f * std::cos(hue + 2.1f)));
                px[2] = static_cast<std::uint8_t>(255.0f * (0.3f + 0.7f * static_cast<float>(x) / kW));
                px[3] = 255;
            }
        ok = qv_enc_frame(enc, f, frame.data(), nullptr, 0) != 0;
        // A missing thumbnail is only logged; the clip still counts as written.
        if (f == 0 && !WriteThumb(thumb, frame))
            Engine::Log::Warning("MINI sample thumbnail not written: " + thumb.string());
    }
    // The close call stands first in the test so that it runs even after a failed frame; behind ok
    // it would be skipped and the encoder left open.
    return qv_enc_close(enc) != 0 && ok;
}

// Does nothing when the layer has no transform or no such parameter. An empty group leaves the
// parameter's group as it was.
void Expose(Logic::Node& layer, const std::string& param, const std::string& name, const std::string& group,
            int order) {
    auto t = layer.Transform();
    auto p = t ? t->GetParam(param) : nullptr;
    if (!p) return;
    p->SetMINI(Data::EMINIFlags::Param);
    p->SetMININame(name);
    if (!group.empty()) p->_MINIGroup = group;
    p->MINIOrder = order;
}

} // namespace

// Named by text keys, so the library shows each in the interface's language.
const std::vector<MINISamples::Sample>& MINISamples::All() {
    // Built once and handed out by reference. The position in the list matters: Make derives the
    // clip's hue from it and treats index 1 differently, so reordering changes the samples.
    static const std::vector<Sample> samples = {
        {"6f1d3a52-0b6e-4c1e-9a57-51a1c0de0001", "_mini_sample_spin"},
        {"6f1d3a52-0b6e-4c1e-9a57-51a1c0de0002", "_mini_sample_fade"},
        {"6f1d3a52-0b6e-4c1e-9a57-51a1c0de0003", "_mini_sample_zoom"},
    };
    return samples;
}

int MINISamples::Make(const std::string& projectsFolder) {
    int made = 0;
    auto& open = Quorvel::OpenProject::Current();
    for (size_t i = 0; i < All().size(); ++i) {
        const auto& s = All()[i];
        const fs::path folder = fs::path(projectsFolder) / s.Guid;
        std::error_code ec;
        if (fs::exists(folder / Env::MINICheckFile, ec)) continue;
        fs::create_directories(folder / Env::LocalMediaFolderName, ec);
        const fs::path clip = folder / Env::LocalMediaFolderName / "sample.mp4";
        if (!WriteClip(clip, folder / Env::ThumbFileName, static_cast<float>(i) * 2.0f)) {
            Engine::Log::Warning("MINI sample not written: " + clip.string());
            continue;
        }
        auto root = Logic::NodeGroup::CreateProjectRoot();
        auto setting = root->GetProp<Data::DataProjectSetting>();
        setting->ProjectGUID = s.Guid;
        setting->ProjectName = s.Name;
        auto video = Project::MediaRegistry::MakeMediaNode(Logic::EMedia::Video, clip.string());
        if (!video) continue;
        video->Name = "Video";
        video->MainMINI = true;
        root->AddChild(video);
        // The controls' names and the group are text keys too, read in the interface's language.
        Expose(*video, "_rotation", "_mini_spin", "", 1);
        // The second sample leaves its opacity ungrouped; the other two put it in the "_mini_look"
        // group.
        Expose(*video, "_opacity", "_mini_fade", i == 1 ? "" : "_mini_look", 2);
        if (auto scale = video->Transform() ? video->Transform()->GetParam("_scale") : nullptr) {
            scale->SetMINI(Data::EMINIFlags::Param);
            scale->SetMININame("_mini_zoom");
            // Scale may be a group of components, so each component is flagged along with the
            // group itself.
            if (auto* v = dynamic_cast<Data::GroupParam*>(scale.get()))
                for (auto& c : v->Params) c->SetMINI(Data::EMINIFlags::Param);
        }
        std::string why;
        root->OnFixRef(&why);
        // Saved as the open project is; the project open before stays open.
        auto before = open.Root;
        open.Root = root;
        const bool saved = Project::FileManager::Main().SaveProject(false, true);
        // Put back whether or not the save worked, and before Destroy, so the open project is not
        // left holding a destroyed root.
        open.Root = before;
        root->Destroy();
        if (!saved) continue;
        // This is the file tested at the top of the loop: once it exists, later calls skip the
        // sample and do not count it.
        std::ofstream(folder / Env::MINICheckFile) << "temp";
        std::ofstream(folder / "official_mini") << "temp";
        ++made;
    }
    return made;
}

} // namespace Quorvel::MINI
