#pragma once
// Exports a saved project folder to a video without opening it in the editor: reads the project,
// brings it to the current data version, lets its media load, then starts the export (project/ExportStart) and
// follows the exporter until it stops. A named-state machine stepped once per frame.
//
// The exporter renders the open project tree (OpenProject Root), so for the export the tree read from
// the folder takes the open project's place under the output group; when the export ends (or
// fails after that swap) the open project, if any, is put back and the read tree is destroyed.
#include <memory>
#include <string>

#include "core/StateProcess.h"
#include "engine/scene/Component.h"

namespace Quorvel::Logic {
class NodeGroup;
}

namespace Quorvel {

class BatchExporter : public Engine::Behaviour {
public:
    static constexpr const char* kNone = "_None";
    static constexpr const char* kLoadProject = "_LoadProject";
    static constexpr const char* kLoaded = "_Loaded";
    static constexpr const char* kLoadProjectMedias = "_LoadProjectMedias";
    static constexpr const char* kWaitLoadingProjectMedias = "_WaitLoadingProjectMedias";
    static constexpr const char* kExporting = "_Exporting";
    static constexpr const char* kError = "_Error";

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Starts over with the project in `dir` (a full path, or a folder under the projects folder).
    // With `holdAfterLoad` the read tree takes the open project's place and waits in "_Loaded"
    // (its settings can be shown and changed) until StartExport.
    void ExportByDir(const std::string& dir, bool holdAfterLoad = false);
    // Where the exports write from now on (the --export verb's --out); empty for the project's
    // export location.
    void SetOutputPath(const std::string& file) { outputPath_ = file; }
    // From "_Loaded": loads the media and exports.
    void StartExport();
    // The tree read from the folder (none before it is read or after the export).
    const std::shared_ptr<Logic::NodeGroup>& Root() const { return root_; }
    // Stops an export under way (keeping the file with `save`) and puts the open project back.
    void Cancel(bool save);

    const std::string& State() const;
    const std::string& ErrorMsg() const { return errorMsg_; }
    // The last error came from bringing the project to the current data version.
    bool MigrationFailed() const { return migrationFailed_; }
    float ExportingProgress() const { return exportingProgress_; }
    const std::string& ProjectDir() const { return projectDir_; }

private:
    std::string StepLoadProject();
    std::string StepLoadProjectMedias();
    std::string StepWaitLoading();
    std::string StepExporting(StateProcess& s);
    // The read tree stands in for the open project (once).
    void StandIn();
    // Puts the open project back in place of the exported tree (nothing when no swap was made).
    void Restore();

    std::unique_ptr<StateProcess> state_;
    std::string projectDir_;
    std::string outputPath_;
    std::string errorMsg_;
    std::shared_ptr<Logic::NodeGroup> root_;
    float exportingProgress_ = 0.0f;
    bool holdAfterLoad_ = false;
    bool migrationFailed_ = false;
    bool mediasAsked_ = false;

    bool swapped_ = false;
    std::shared_ptr<Logic::NodeGroup> openRoot_; // the open project while the read tree stands in
};

} // namespace Quorvel
