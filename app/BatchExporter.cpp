/*
 * Exports a project straight from its folder through a state machine that Update advances: read
 * and repair the tree, put it in the open project's place, load its media, then run the shared
 * exporter. ExportByDir begins a run, and the state functions return the name of the state to go
 * to next. Between the swap and Restore, the global Root is the exported tree and the earlier root
 * waits in _openRoot, so a run that got past the swap has to end in Restore.
 */
#include "app/BatchExporter.h"

#include "app/App.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeTree.h"
#include "project/FileManager.h"
#include "project/VersionPatcher.h"

#include <exception>

namespace Quorvel {

void BatchExporter::Start() {
    // ExportByDir may already have called this, and a second machine would throw away the run in
    // progress.
    if (_state) return;
    _state = std::make_unique<StateProcess>(false);
    // kNone and kError return their own names, so the machine rests there until ExportByDir resets
    // it.
    _state->RegisterState(kNone, [](StateProcess&) { return std::string(kNone); });
    _state->RegisterState(kLoadProject, [this](StateProcess&) { return StepLoadProject(); });
    _state->RegisterState(kLoadProjectMedias, [this](StateProcess&) { return StepLoadProjectMedias(); });
    _state->RegisterState(kWaitLoadingProjectMedias, [this](StateProcess&) { return StepWaitLoading(); });
    _state->RegisterState(kExporting, [this](StateProcess& s) { return StepExporting(s); });
    _state->RegisterState(kError, [](StateProcess&) { return std::string(kError); });
    _state->Reset(kNone);
}

void BatchExporter::Update() {
    if (_state) _state->Update();
}

void BatchExporter::OnDestroy() {
    // The exporter stops first because Restore destroys the tree it is working on.
    if (_state && _state->CurrentState() == kExporting && App::Exporter && !App::Exporter->Stopped())
        App::Exporter->Stop(false);
    Restore();
}

void BatchExporter::ExportByDir(const std::string& dir) {
    if (!_state) Start();
    // Undoes a swap left by an earlier run; it must precede the reset of _root, through which
    // Restore finds the tree to destroy.
    Restore();
    _root.reset();
    _exportingProgress = 0.0f;
    _projectDir = dir;
    _errorMsg.clear();
    _state->Reset(kLoadProject);
}

const std::string& BatchExporter::State() const {
    // Static because a reference is returned; before Start the state reads as kNone.
    static const std::string none = kNone;
    return _state ? _state->CurrentState() : none;
}

std::string BatchExporter::StepLoadProject() {
    _root = Project::FileManager::Main().LoadRootByDir(_projectDir);
    if (!_root) {
        _errorMsg = "can't load project:" + _projectDir;
        return kError;
    }
    if (!Project::VersionPatcher::Patch(*_root)) {
        _errorMsg = Extension::LocString("_info_patach_failed");
        _root.reset();
        return kError;
    }
    std::string error;
    bool fixed = false;
    try {
        fixed = _root->OnFixRef(&error);
    } catch (const std::exception& e) {
        // An exception leaves fixed false, so it ends in the same refusal below.
        error = e.what();
    }
    if (!fixed) {
        // The editor refuses such a tree on first opening; an export of what is left would be a
        // video of a different project.
        _errorMsg = "project onfix error:" + _projectDir + " " + error;
        // Nothing has been swapped yet, so dropping the tree is enough and Restore is not needed.
        _root.reset();
        return kError;
    }
    return kLoadProjectMedias;
}

std::string BatchExporter::StepLoadProjectMedias() {
    // The read tree stands in for the open project, and its media load like an opened project's.
    {
        // Output and Root change under one lock, so no other holder of it sees them half swapped.
        std::lock_guard lock(Logic::NodeTree::Lock());
        if (!OpenProject::Current().Output) OpenProject::Current().Output = Logic::Node::New<Logic::NodeGroup>(Logic::ENode::Normal);
        _openRoot = OpenProject::Current().Root;
        if (OpenProject::Current().Output->ChildList) OpenProject::Current().Output->ChildList->clear();
        OpenProject::Current().Output->AddChild(_root);
        OpenProject::Current().Root = _root;
        _swapped = true;
    }
    Config::Instance().FPSCahced = -1.0f; // the frame rate is the exported project's
    Project::FileManager::Main().LoadMedias(_root, Project::FileManager::ResolveProjectDir(_projectDir));
    return kWaitLoadingProjectMedias;
}

std::string BatchExporter::StepWaitLoading() {
    if (Project::FileManager::Main().IsLoading()) return kWaitLoadingProjectMedias;
    // Loading may be over while dispatcher tasks are still queued; a missing dispatcher counts as
    // idle.
    if (auto* dispatcher = App::Dispatcher(); dispatcher && dispatcher->HasTask()) return kWaitLoadingProjectMedias;
    _root->ResetRTRecursive(true);
    return kExporting;
}

std::string BatchExporter::StepExporting(StateProcess& s) {
    if (!App::Exporter) App::Exporter = std::make_shared<Logic::Exporter>();
    if (s.OnStep(0)) {
        if (!App::Exporter->Export(true)) {
            _errorMsg = "can't init encoder, please check error log.";
            Restore();
            return kError;
        }
        return kExporting;
    }
    if (App::Exporter->Stopped()) {
        // A stopped run that did not succeed keeps its last progress, say 0.4, yet also ends in
        // kNone.
        _exportingProgress = App::Exporter->Succeeded() ? 1.0f : _exportingProgress;
        Restore();
        return kNone;
    }
    _exportingProgress = App::Exporter->Process();
    return kExporting;
}

void BatchExporter::Restore() {
    // Makes repeated calls harmless.
    if (!_swapped) return;
    _swapped = false;
    std::shared_ptr<Logic::NodeGroup> done;
    {
        std::lock_guard lock(Logic::NodeTree::Lock());
        // Keeps the tree alive until Destroy, which runs after the lock is released and Root no
        // longer points to it.
        done = _root;
        if (OpenProject::Current().Output && OpenProject::Current().Output->ChildList) {
            OpenProject::Current().Output->ChildList->clear();
            if (_openRoot) OpenProject::Current().Output->AddChild(_openRoot);
        }
        // Null when no project was open before, which leaves Output empty too.
        OpenProject::Current().Root = _openRoot;
        _openRoot.reset();
    }
    Config::Instance().FPSCahced = -1.0f;
    if (done) done->Destroy();
    _root.reset();
}

} // namespace Quorvel
