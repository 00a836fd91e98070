#include "ops/OPNewMedia.h"

#include "core/AppServices.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "ops/EditorHooks.h"
#include "project/FileManager.h"
#include "project/ModelLoader.h"
#include "project/ModelSideFiles.h"
#include "project/ProjectHooks.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Quorvel::Ops {

OPNewMedia::OPNewMedia(Logic::EMedia type) : type_(type) {}

void OPNewMedia::OnPicked(std::vector<std::string> files) {
    {
        std::lock_guard lock(pickMutex_);
        files_ = std::move(files);
    }
    picked_ = true;
}

void OPNewMedia::Pick() {
    Engine::Prefs::SetInt("PickingMedia", 1);
    AppServices::Get().RunInBackgroundHint();
    Native::QVUI::PickMedia(
        type_, [this](std::vector<std::string> files) { OnPicked(std::move(files)); }, true,
        type_ != Logic::EMedia::File);
}

void OPNewMedia::Begin() {
    parent_ = Context && Context->AddForGroup ? Context->AddForGroup : OpenProject::Current().Root;
    if (!parent_) {
        Cancel();
        return;
    }
    EditorHooks::Get().ShowLoading();
    WatchParent(parent_);
    TakeBefore();
    if (!CapturedPath.empty()) OnPicked({CapturedPath});
    else Pick();
}

std::vector<NodePtr> OPNewMedia::Make(const std::vector<std::string>& files) {
    return Project::FileManager::Main().NewMedias(files, parent_, SetTimePos);
}

bool OPNewMedia::Update() {
    if (!picked_) {
        if (!CancelRequested()) return false;
        picked_ = true; // asked to end while the picker is open: nothing was added
    }
    if (!started_) {
        started_ = true;
        Engine::Prefs::SetInt("PickingMedia", 0);
        std::vector<std::string> files;
        {
            std::lock_guard lock(pickMutex_);
            files = files_;
        }
        if (!files.empty()) made_ = Make(files);
        if (made_.empty()) {
            EditorHooks::Get().HideLoading(0.25f);
            Cancel();
            return true;
        }
        for (const auto& n : made_) Own(n);
        TakeAfter();
    }
    // The layers are in the tree already; loading their files may go on after an early end.
    return CancelRequested() || !Project::FileManager::Main().IsLoading();
}

void OPNewMedia::End() { EditorHooks::Get().HideImportProgress(); }

// The run selected the last imported layer once its file was open; a redo does the same.
void OPNewMedia::AfterRedo() {
    if (!made_.empty()) SelectNow(made_.back(), true);
}

OPNewModel::OPNewModel() : OPNewMedia(Logic::EMedia::File) {}

void OPNewModel::Pick() {
    Native::QVUI::PickModelFile([this](std::vector<std::string> files) { OnPicked(std::move(files)); });
}

// A model layer finds its file directly in the project's models folder (the folder two levels
// above the file names the project), so every model lands there: a plain file with the files it
// names, an archive with the files of the model's own folder.
std::string OPNewModel::ImportModelFile(const std::string& picked, const std::string& modelsFolder) {
    std::error_code ec;
    const fs::path src(picked);
    std::string ext = src.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const fs::path models(modelsFolder);
    if (ext == ".zip") {
        const fs::path unpacked = models / (src.stem().string() + ".unpacking");
        fs::remove_all(unpacked, ec);
        std::string error;
        if (!Project::ProjectArchive::Extract(picked, unpacked.string(), &error)) {
            Engine::Log::Error("can't import model archive:" + error);
            fs::remove_all(unpacked, ec);
            return "";
        }
        fs::path found;
        for (auto it = fs::recursive_directory_iterator(unpacked, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file() && Project::ModelLoader::IsModelFile(it->path().string())) {
                found = it->path();
                break;
            }
        if (found.empty()) Engine::Log::Error("no model file in archive:" + picked);
        else
            for (const auto& entry : fs::directory_iterator(found.parent_path(), ec)) {
                const fs::path to = models / entry.path().filename();
                fs::remove_all(to, ec);
                fs::rename(entry.path(), to, ec);
            }
        fs::remove_all(unpacked, ec);
        const fs::path model = found.empty() ? fs::path() : models / found.filename();
        return !model.empty() && fs::is_regular_file(model, ec) ? model.string() : "";
    }
    if (!Project::ModelLoader::IsModelFile(picked)) return "";
    // The model with every file it names (buffers, images, material libraries, textures); the
    // user reads which of them were not found beside it.
    const auto copied = Project::ModelSideFiles::CopyInto(picked, modelsFolder);
    if (!copied.missing.empty()) {
        std::string list;
        for (const auto& m : copied.missing) list += "\n" + m;
        Project::ProjectHooks::Get().ShowInfo("_model_files_missing_title",
                                              Extension::LocString(copied.requiredMissing
                                                                       ? "_model_files_missing_refused"
                                                                       : "_model_files_missing") +
                                                  list);
    }
    // Without its buffers or material library the model has nothing to show: no empty layer.
    if (copied.requiredMissing) {
        if (!copied.model.empty()) fs::remove(copied.model, ec);
        return "";
    }
    return copied.model;
}

std::vector<NodePtr> OPNewModel::Make(const std::vector<std::string>& files) {
    std::string models;
    if (OpenProject::Current().Root)
        if (auto s = OpenProject::Current().Root->GetProp<Data::DataProjectSetting>())
            models = (fs::path(s->ProjectPath()) / Env::LocalModelFolderName).string();
    std::vector<std::string> copies;
    for (const auto& f : files)
        if (auto c = models.empty() ? std::string() : ImportModelFile(f, models); !c.empty()) copies.push_back(c);
    return Project::FileManager::Main().NewModels(copies, parent_, SetTimePos);
}

} // namespace Quorvel::Ops
