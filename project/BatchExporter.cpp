/*
 * Drives the export of a project folder as a chain of named states, stepped by Update: read and
 * migrate the tree, swap it in for the open project, wait for its media, then start the process's
 * shared exporter and poll it. ExportByDir starts the chain over, and each step function returns
 * the name of the next state. root_, openRoot_ and swapped_ belong together: StandIn makes the
 * swap and Restore undoes it. Cancel and OnDestroy stop a running exporter before Restore destroys
 * the tree it draws.
 */
#include "project/BatchExporter.h"

#include "core/AppServices.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeTree.h"
#include "project/ExportStart.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "project/VersionPatcher.h"

#include <exception>

namespace Quorvel {
namespace {

std::shared_ptr<Logic::Exporter>& SharedExporter() { return AppServices::Get().Exporter(); }

} // namespace

void BatchExporter::Start() {
    if (state_) return;
    state_ = std::make_unique<StateProcess>(false);
    // A resting state returns its own name, so the machine stays there until a Reset moves it on;
    // _Loaded and _Error work the same way.
    state_->RegisterState(kNone, [](StateProcess&) { return std::string(kNone); });
    state_->RegisterState(kLoadProject, [this](StateProcess&) { return StepLoadProject(); });
    state_->RegisterState(kLoaded, [](StateProcess&) { return std::string(kLoaded); });
    state_->RegisterState(kLoadProjectMedias, [this](StateProcess&) { return StepLoadProjectMedias(); });
    state_->RegisterState(kWaitLoadingProjectMedias, [this](StateProcess&) { return StepWaitLoading(); });
    state_->RegisterState(kExporting, [this](StateProcess& s) { return StepExporting(s); });
    state_->RegisterState(kError, [](StateProcess&) { return std::string(kError); });
    state_->Reset(kNone);
}

void BatchExporter::Update() {
    if (state_) state_->Update();
}

void BatchExporter::OnDestroy() {
    if (state_ && state_->CurrentState() == kExporting && SharedExporter() && !SharedExporter()->Stopped())
        SharedExporter()->Stop(false);
    Restore();
}

void BatchExporter::ExportByDir(const std::string& dir, bool holdAfterLoad) {
    if (!state_) Start();
    Restore();
    holdAfterLoad_ = holdAfterLoad;
    // Restore drops root_ only after a swap. A tree that was read but not swapped in would still
    // be here, and StepLoadProject would take it for the new project's.
    root_.reset();
    exportingProgress_ = 0.0f;
    projectDir_ = dir;
    errorMsg_.clear();
    migrationFailed_ = false;
    mediasAsked_ = false;
    state_->Reset(kLoadProject);
}

void BatchExporter::StartExport() {
    // Ignored in every other state, so a second call cannot restart a load or an export under way.
    if (state_ && state_->CurrentState() == kLoaded) state_->Reset(kLoadProjectMedias);
}

void BatchExporter::Cancel(bool save) {
    if (state_ && state_->CurrentState() == kExporting && SharedExporter() && !SharedExporter()->Stopped())
        SharedExporter()->Stop(save);
    Restore();
    if (state_) state_->Reset(kNone);
}

const std::string& BatchExporter::State() const {
    // Static, because the function returns a reference and needs a string to refer to before Start
    // has made the machine.
    static const std::string none = kNone;
    return state_ ? state_->CurrentState() : none;
}

std::string BatchExporter::StepLoadProject() {
    // A state entered by a reset runs its first step twice: the tree read (and standing in) the
    // first time is the one exported, not a second copy read over it.
    if (root_) return holdAfterLoad_ ? kLoaded : kLoadProjectMedias;
    root_ = Project::FileManager::Main().LoadRootByDir(projectDir_);
    if (!root_) {
        errorMsg_ = "can't load project:" + projectDir_;
        return kError;
    }
    if (!Project::VersionPatcher::Patch(*root_)) {
        errorMsg_ = Extension::LocString("_info_patach_failed");
        migrationFailed_ = true;
        root_.reset();
        return kError;
    }
    std::string error;
    bool fixed = false;
    try {
        fixed = root_->OnFixRef(&error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!fixed) {
        // The editor refuses such a tree on first opening; an export of what is left would be a
        // video of a different project.
        errorMsg_ = "project onfix error:" + projectDir_ + " " + error;
        root_.reset();
        return kError;
    }
    if (!holdAfterLoad_) return kLoadProjectMedias;
    StandIn();
    return kLoaded;
}

std::string BatchExporter::StepLoadProjectMedias() {
    // The read tree stands in for the open project, and its media load like an opened project's.
    StandIn();
    // LoadMedias runs in mode None, so the file manager's end step neither opens the editor nor
    // selects a layer. The folder is resolved first because the media paths are rebased onto it.
    if (!mediasAsked_) // once, though the state may run twice after the reset that starts it
        Project::FileManager::Main().LoadMedias(root_, Project::FileManager::ResolveProjectDir(projectDir_));
    mediasAsked_ = true;
    return kWaitLoadingProjectMedias;
}

void BatchExporter::StandIn() {
    // A held load calls this from both StepLoadProject and StepLoadProjectMedias. A second pass
    // would store root_ itself in openRoot_ and lose the open project.
    if (swapped_) return;
    {
        std::lock_guard lock(Logic::NodeTree::Lock());
        if (!OpenProject::Current().Output)
            OpenProject::Current().Output = Logic::Node::New<Logic::NodeGroup>(Logic::ENode::Normal);
        // Null when no project is open. Otherwise this reference keeps the open project alive once
        // the child list is cleared and Root is replaced.
        openRoot_ = OpenProject::Current().Root;
        if (OpenProject::Current().Output->ChildList) OpenProject::Current().Output->ChildList->clear();
        OpenProject::Current().Output->AddChild(root_);
        OpenProject::Current().Root = root_;
        swapped_ = true;
    }
    ProjectConfig::Instance().FPSCahced = -1.0f; // the frame rate is the exported project's
}

std::string BatchExporter::StepWaitLoading() {
    if (Project::FileManager::Main().IsLoading()) return kWaitLoadingProjectMedias;
    if (auto* dispatcher = Dispatcher::Main(); dispatcher && dispatcher->HasTask()) return kWaitLoadingProjectMedias;
    root_->ResetRTRecursive(true);
    return kExporting;
}

std::string BatchExporter::StepExporting(StateProcess& s) {
    if (s.OnStep(0)) {
        Logic::ExportRequest request;
        request.outputPath = outputPath_;
        // ReadFromFolder makes ExportStart skip saving the open project, so saveFailed stays false
        // and is not looked at below.
        request.tree = Logic::ExportRequest::Tree::ReadFromFolder;
        // The frames carry the file this tree was read from, not a copy with the same GUID in
        // the projects folder.
        request.projectFile =
            Project::ProjectFiles::FindProjectFile(Project::FileManager::ResolveProjectDir(projectDir_)).string();
        const auto started = Project::ExportStart::Start(request);
        if (!started.started) {
            errorMsg_ = started.error.empty() ? "can't init encoder, please check error log." : started.error;
            Restore();
            return kError;
        }
        return kExporting;
    }
    if (!SharedExporter() || SharedExporter()->Stopped()) {
        // Success sets 1; an export that was stopped or failed keeps the last value polled, such
        // as 0.4. Either way the machine goes to _None, not _Error.
        exportingProgress_ = SharedExporter() && SharedExporter()->Succeeded() ? 1.0f : exportingProgress_;
        Restore();
        return kNone;
    }
    exportingProgress_ = SharedExporter()->Process();
    return kExporting;
}

void BatchExporter::Restore() {
    if (!swapped_) return;
    swapped_ = false;
    std::shared_ptr<Logic::NodeGroup> done;
    {
        std::lock_guard lock(Logic::NodeTree::Lock());
        // Held locally so that the tree is taken out under the lock but destroyed after the lock
        // is released. If no project was open, the output group is left empty and Root null.
        done = root_;
        if (OpenProject::Current().Output && OpenProject::Current().Output->ChildList) {
            OpenProject::Current().Output->ChildList->clear();
            if (openRoot_) OpenProject::Current().Output->AddChild(openRoot_);
        }
        OpenProject::Current().Root = openRoot_;
        openRoot_.reset();
    }
    ProjectConfig::Instance().FPSCahced = -1.0f;
    if (done) done->Destroy();
    root_.reset();
}

} // namespace Quorvel
