#include "ops/OPNewMedia.h"

#include "core/AppServices.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "model/nodes/NodeGroup.h"
#include "ops/EditorHooks.h"
#include "project/FileManager.h"
#include "project/MediaCopy.h"
#include "project/ModelLoader.h"
#include "project/ModelSideFiles.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"
#include "project/ProjectHooks.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Quorvel::Ops {

OPNewMedia::OPNewMedia(Logic::EMedia type) : type_(type) {}

OPNewMedia::~OPNewMedia() = default;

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
    Project::ProjectHooks::Get().ShowLoading();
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
        {
            std::lock_guard lock(pickMutex_);
            chosen_ = files_;
        }
        if (!chosen_.empty() && CopiesIntoProject() && startCopy() && !copy_->Finished()) return false;
        if (!copy_) return finish(chosen_);
    }
    if (copy_) {
        // Another operation queued meanwhile (the next file of a drop) ends this one at once:
        // the copy is waited for, so what was picked is added all the same.
        if (CancelRequested()) copy_->Wait();
        if (!copy_->Finished()) {
            Config::Hooks().LoadingProgress("_copying_media", copy_->Current(), copy_->Count(), copy_->Progress());
            return false;
        }
        const std::vector<std::string> files = endCopy();
        copy_.reset();
        return finish(files);
    }
    // The layers are in the tree already; loading their files may go on after an early end.
    return CancelRequested() || !Project::FileManager::Main().IsLoading();
}

bool OPNewMedia::finish(const std::vector<std::string>& files) {
    if (!files.empty()) made_ = Make(files);
    if (made_.empty()) {
        Project::ProjectHooks::Get().HideLoading(0.25f);
        Cancel();
        return true;
    }
    for (const auto& n : made_) Own(n);
    TakeAfter();
    return CancelRequested() || !Project::FileManager::Main().IsLoading();
}

bool OPNewMedia::startCopy() {
    auto root = OpenProject::Current().Root;
    auto setting = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    if (!setting) return false;
    // A project not saved yet has no folder: it gets the one its first save would give it.
    if (setting->ProjectGUID.empty()) setting->ProjectGUID = Logic::NewGuid();
    std::vector<std::string> sources;
    copied_.clear();
    for (size_t i = 0; i < chosen_.size(); ++i)
        if (Project::FileManager::MediaKindOf(chosen_[i]) != Logic::EMedia::Unknow) {
            sources.push_back(chosen_[i]);
            copied_.push_back(i);
        }
    if (sources.empty()) return false;
    std::uintmax_t bytes = 0;
    for (const auto& f : sources) {
        std::error_code ec;
        const auto size = fs::file_size(f, ec);
        bytes += ec ? 0 : size;
    }
    copy_ = std::make_unique<Project::MediaCopy>(std::move(sources),
                                                 fs::path(setting->ProjectPath()) / Env::LocalMediaFolderName);
    // A picture or a short clip is copied at once: the overlay would only flash its progress.
    if (bytes < kCopyAtOnceBytes) copy_->Wait();
    return true;
}

std::vector<std::string> OPNewMedia::endCopy() {
    auto& hooks = Project::ProjectHooks::Get();
    switch (copy_->Result()) {
    case Project::MediaCopy::EResult::Done: {
        std::vector<std::string> files = chosen_;
        for (size_t k = 0; k < copied_.size(); ++k) files[copied_[k]] = copy_->Copies()[k];
        return files;
    }
    case Project::MediaCopy::EResult::NoRoom:
        hooks.ShowInfo("_info_media_no_room_title",
                       Extension::LocString("_info_media_no_room") + "\n" + copy_->FailedFile());
        break;
    case Project::MediaCopy::EResult::Failed:
        hooks.ShowInfo("_info_media_copy_failed_title", Extension::LocString("_info_media_copy_failed") + "\n" +
                                                            copy_->FailedFile() + "\n" + copy_->Error());
        break;
    default: break;
    }
    return {};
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
