#pragma once
// The editor through the UI harness with a short project, an export folder below the test's
// scratch folder, and ffprobe to read back what the export wrote.
#include "editor/EditorFixture.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/params/ConstParams.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/platform/Platform.h"
#include "ui/UiShots.h"
#include "support/ScratchDataFolder.h"
#include "ui/export/UIExportEditor.h"
#include "ui/export/UIExportParams.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace QvTest {

// ffprobe's "key=value" lines for `entries` of the first video stream (frames counted).
inline std::string ProbeVideo(const std::string& file) {
    std::string out;
    const std::string cmd = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=codec_name,width,height,r_frame_rate,nb_read_frames "
                            "-of default=noprint_wrappers=1 '" +
                            file + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
    pclose(p);
    return out;
}

// The frame at `seconds` of a video scaled down to w x h (area average), as RGB rows top first;
// empty when it cannot be read.
inline std::vector<std::uint8_t> FrameAt(const std::string& file, float seconds, int w, int h) {
    const std::string cmd = "ffmpeg -v error -ss " + std::to_string(seconds) + " -i '" + file +
                            "' -frames:v 1 -vf scale=" + std::to_string(w) + ":" + std::to_string(h) +
                            ":flags=area -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 3);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    const bool read = fread(px.data(), 1, px.size(), p) == px.size();
    pclose(p);
    return read ? px : std::vector<std::uint8_t>{};
}

// The mean colour (0 to 255 per channel) of the frame at `seconds` of a video, or -1s when it
// cannot be read.
inline std::array<int, 3> MeanColourAt(const std::string& file, float seconds) {
    const auto px = FrameAt(file, seconds, 1, 1);
    if (px.empty()) return {-1, -1, -1};
    return {px[0], px[1], px[2]};
}

// A folder below the scratch folder, emptied.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const auto dir = ScratchFile(name + "/x").parent_path();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

inline std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    return names;
}

class ExportTestBase : public EditorTestBase {
protected:
    // The editor on a new project of `seconds` at `fps`, exporting into a fresh folder.
    UICanvasApp* OpenShort(float seconds = 1.0f, float fps = 15.0f) {
        outDir = FreshFolder("exports");
        Quorvel::PlayerConfig::SetExportLocation(outDir.string());
        UICanvasApp* editor = Open();
        auto& root = Quorvel::OpenProject::Current().Root;
        if (!root) return nullptr;
        root->TimeLine->Duration = root->TimeLine->End = seconds;
        SetValue("_fps", fps);
        return editor;
    }
    // A custom frame size, so that long exports stay cheap.
    static void SetCustomSize(float w, float h) {
        SetValue("_resolution_preset", 3);
        auto res = std::dynamic_pointer_cast<Quorvel::Data::PResConst>(
            Settings()->Get<Quorvel::Data::BaseParam>("_resolution"));
        ASSERT_NE(res, nullptr);
        res->SetWidth(w);
        res->SetHeight(h);
        auto hooks = res->List.front()->OnValueChanged;
        for (const auto& cb : hooks) (*cb)(res->List.front()->Name, Quorvel::Data::EDataChange::Set);
    }
    static std::shared_ptr<Quorvel::Data::DataProjectSetting> Settings() {
        const auto& root = Quorvel::OpenProject::Current().Root;
        return root ? root->GetProp<Quorvel::Data::DataProjectSetting>() : nullptr;
    }
    static void SetValue(const std::string& key, float v) {
        auto p = std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(Settings()->Get<Quorvel::Data::BaseParam>(key));
        ASSERT_NE(p, nullptr) << key;
        // As a row changes it: the value, then the parameter's change hook.
        p->Value = v;
        auto hooks = p->OnValueChanged;
        for (const auto& cb : hooks) (*cb)(p->Name, Quorvel::Data::EDataChange::Set);
    }
    static Quorvel::UI::UIExportEditor* Screen() { return Quorvel::UI::UIExportEditor::Instance(); }
    static Quorvel::Logic::Exporter& Exporter() { return *Quorvel::App::Exporter; }
    void TapPath(const std::string& path) {
        // The live editor's control: an editor canvas an earlier run in the same test left
        // behind answers to the same path.
        const std::string canvas = "EditorCanvas/";
        Engine::SceneObject* o = path.rfind(canvas, 0) == 0 && Editor()
                                     ? Editor()->Owner()->FindChild(path.substr(canvas.size()))
                                     : Find(path);
        ASSERT_NE(o, nullptr) << path;
        ui->Tap(o);
        ui->Step(2);
    }
    void TapExportButton() { TapPath("EditorCanvas/LandscapeRight/ToolBar/ExportBtn"); }
    void TapStart() { TapPath("EditorCanvas/LandscapeLeft/Prop/ExportScreen/Controls/StartBtn"); }
    void TapStop() { TapPath("EditorCanvas/LandscapeLeft/Prop/ExportScreen/Controls/StopBtn"); }
    // Steps until `done` holds, at most `frames` frames; whether it held.
    bool StepUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            ui->Step();
        }
        return done();
    }

    std::filesystem::path outDir;
};

} // namespace QvTest
