/*
 * Guards the start of an export and reports how it ended. The output path is worked out from the
 * open project's settings; a file already there leads to a question, failures open an error dialog
 * and success shows a toast. All of it goes through the shared overlay. Without a dialog the
 * question is skipped and the export starts, and messages are dropped.
 */
#include "ui/export/ExportStartChecks.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/app/Application.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIOverlay.h"

#include <filesystem>

namespace Quorvel::UI {
namespace {

UIDlg* Dialog() {
    UIOverlay* overlay = UIOverlay::Instance();
    return overlay ? overlay->Dlg : nullptr;
}

} // namespace

std::string ExportStartChecks::PlannedOutput() {
    const auto& root = OpenProject::Current().Root;
    auto settings = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    // The empty path stands for no project or no settings, and ConfirmReplace takes it as nothing
    // to replace.
    if (!settings) return "";
    return Logic::Exporter::OutputPathFor(settings->ProjectName, settings->ProjectPath(),
                                          PlayerConfig::ExportLocation(), Env::IsMobile());
}

void ExportStartChecks::ConfirmReplace(std::function<void()> start) {
    const std::string file = PlannedOutput();
    std::error_code ec;
    UIDlg* dlg = Dialog();
    // With the error code a path that cannot be examined counts as absent instead of throwing.
    if (file.empty() || !std::filesystem::exists(file, ec) || !dlg) {
        start();
        return;
    }
    // The callback runs after this function has returned, so what it captures must still be valid
    // then.
    dlg->ActivateAsk(true, "_export_replace_title", Extension::LocString("_export_replace_info") + " " + file,
                     "_export_replace", "_cancel", std::move(start), nullptr);
}

namespace {

void ShowFailure(const std::string& title, const std::string& info, const std::string& file) {
    // Only the folder is named: "/videos/a.mp4" gives "/videos".
    const std::string folder = file.empty() ? "" : std::filesystem::path(file).parent_path().string();
    if (UIDlg* dlg = Dialog()) dlg->ActivateError(title, Extension::LocString(info) + " " + folder, "_ok", nullptr);
}

} // namespace

void ExportStartChecks::ShowStartFailed(const std::string& file) {
    ShowFailure("_export_start_failed_title", "_export_start_failed_info", file);
}

void ExportStartChecks::ShowFinishFailed(const std::string& file) {
    ShowFailure("_export_failed_title", "_export_failed_info", file);
}

void ExportStartChecks::ShowFinished(const std::string& file) {
    // A toast: a dialog of its own would take the place of one already open (a failed save said
    // while the export ran) and the next Escape.
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay || !overlay->Info) return;
    const float middle = static_cast<float>(Engine::Application::ScreenHeight()) * 0.5f;
    overlay->Info->Activate(glm::vec2(0.0f, middle), Extension::LocString("_export_finished_info") + "\n" + file, 5.0f,
                            false);
}

} // namespace Quorvel::UI
