// The status bar's snapshots: the shown layer rendered at full size into a PNG, saved to the
// project's output folder (and shown in the file browser) or added back as an image layer.
#include "ui/editor/bars/UIStatus.h"
#include "model/OpenProject.h"

#include "core/Context.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "engine/ui/PngFile.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "model/nodes/NodeGroup.h"
#include "ops/OPManager.h"
#include "ops/OPNewMedia.h"
#include "project/FileManager.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"

#include <filesystem>
#include <functional>

namespace Quorvel::UI {

namespace fs = std::filesystem;

namespace {

// The detailed reason goes to the log only; the dialog shows a general localized message. Without
// an overlay the log entry is all that remains.
void showSaveFailed(const std::string& why) {
    Engine::Log::Error("snapshot not saved: " + why);
    if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg)
        o->Dlg->ActivateError(Extension::LocString("_save_failed"), Extension::LocString("_save_failed_info"),
                              Extension::LocString("_ok"), nullptr);
}

// An empty path means there is no root or no project setting. captureToFile takes that as a failed
// capture.
fs::path projectFolder() {
    const auto& root = OpenProject::Current().Root;
    auto setting = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    return setting ? fs::path(setting->ProjectPath()) : fs::path();
}

} // namespace

// Replaces each control or reserved character by an underscore, then trims blanks and dots at both
// ends. "a/b: c." becomes "a_b_ c." and then "a_b_ c". Reading the bytes as unsigned keeps UTF-8
// letters, which as negative values would fall under 0x20 and be replaced.
std::string UIStatus::SafeNameSegment(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        out += (c < 0x20 || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
                   ? '_'
                   : static_cast<char>(c);
    // No leading or trailing blanks or dots: "..", "." and names Windows refuses.
    const size_t first = out.find_first_not_of(" .");
    // Nothing but blanks and dots, or an empty name, still has to give a usable part: ".." becomes
    // "_".
    if (first == std::string::npos) return "_";
    const size_t last = out.find_last_not_of(" .");
    return out.substr(first, last - first + 1);
}

// Draws the node and reads its pixels back, returning the node actually drawn: the root when the
// shown layer belongs to the 3D pipeline. The caller must pass w and h as 0, since they stay
// untouched when there is no render target and the size check then fails.
std::shared_ptr<Logic::Node> UIStatus::captureImage(std::vector<std::uint8_t>& rgba, int& w, int& h) {
    auto& project = OpenProject::Current();
    if (!node_ || !project.Root || !project.Context) return nullptr;
    std::shared_ptr<Logic::Node> target = node_->Is3DPipeline() ? project.Root : node_;
    // The flag has to be up before the targets are reset and drawn, or the picture would not come
    // out at full resolution.
    project.Context->ForceHighResolution = true;
    target->ResetRTRecursive(true);
    target->Draw(-1.0f, true);
    if (target->RT) {
        w = target->RT->Width();
        h = target->RT->Height();
        rgba = target->RT->ReadRGBA8();
    }
    // The pixels are already in rgba, so normal resolution is restored before the result is
    // judged. A failed capture thus goes through the same restoration as a good one.
    project.Context->ForceHighResolution = false;
    target->ResetRTRecursive(false);
    // Four bytes per pixel are expected: 1920 x 1080 needs 8294400. The cast comes first so that
    // the product is computed in size_t and not in int.
    const bool ok = w > 0 && h > 0 && rgba.size() == static_cast<size_t>(w) * h * 4;
    return ok ? target : nullptr;
}

// Writes the PNG under `folder` (made when missing); false with the reason logged and shown.
static bool writeSnapshot(const fs::path& folder, const std::string& file, int w, int h,
                          const std::vector<std::uint8_t>& rgba) {
    std::error_code ec;
    // A folder that already exists is no error here, and the error code form reports a failure
    // instead of throwing.
    fs::create_directories(folder, ec);
    if (ec) {
        showSaveFailed(folder.string() + ": " + ec.message());
        return false;
    }
    if (!Engine::UI::WritePngFile((folder / file).string(), w, h, rgba)) {
        showSaveFailed((folder / file).string());
        return false;
    }
    return true;
}

// Joins capture, naming and writing for both snapshot commands. Every failure has shown its dialog
// before null is returned, so callers just stop, and path is set only once the file is written.
std::shared_ptr<Logic::Node> UIStatus::captureToFile(const std::string& subFolder,
                                                     const std::function<std::string(const Logic::Node&)>& fileName,
                                                     std::string& path) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    auto captured = captureImage(rgba, w, h);
    const fs::path project = projectFolder();
    if (!captured || project.empty()) {
        showSaveFailed("nothing to capture");
        return nullptr;
    }
    const fs::path folder = project / subFolder;
    // The name is made after the capture because it depends on the node drawn, which may be the
    // root and not the shown layer.
    const std::string file = fileName(*captured);
    if (!writeSnapshot(folder, file, w, h, rgba)) return nullptr;
    path = (folder / file).string();
    return captured;
}

std::string UIStatus::CaptureAndSave() {
    std::string path;
    // Both names are free text: they may not steer the file out of the output folder.
    auto name = [](const Logic::Node& captured) {
        // The setting exists at this point, as captureToFile asks for the name only after
        // projectFolder has found it. Project "Trip" and layer "Cat/1" give "Trip_Cat_1.png"; the
        // same names give the same path again.
        const auto setting = OpenProject::Current().Root->GetProp<Data::DataProjectSetting>();
        return SafeNameSegment(setting->ProjectName) + "_" + SafeNameSegment(captured.Name) + ".png";
    };
    if (!captureToFile("Output", name, path)) return "";
    Project::FileManager::Main().OpenInFileBrowser(fs::path(path).parent_path().string());
    return path;
}

std::string UIStatus::CaptureAsNode() {
    std::string path;
    // A new GUID as file name keeps each captured layer on its own file, whatever the layers are
    // called.
    auto captured = captureToFile(
        Env::LocalMediaFolderName, [](const Logic::Node&) { return Logic::NewGuid() + ".png"; }, path);
    if (!captured) return "";
    auto& context = *OpenProject::Current().Context;
    const bool isRoot = captured == OpenProject::Current().Root;
    // The new image goes beside the captured layer, into its parent group. The root has no parent
    // to use, so its snapshot is added to the root itself.
    context.AddForGroup = isRoot || !captured->Parent ? OpenProject::Current().Root
                                                      : captured->Parent->shared_from_this();
    auto op = std::make_shared<Ops::OPNewMedia>(Logic::EMedia::Image);
    op->CapturedPath = path;
    // The layer's local time is converted to world time, so that the image is placed at the moment
    // it shows.
    op->SetTimePos = captured->ToWorldTime(captured->LocalTime, true);
    Ops::OPManager::Main().Enqueue(op);
    return path;
}

} // namespace Quorvel::UI
