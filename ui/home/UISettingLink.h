#pragma once
// A settings row that opens a web page (http or https only) or runs one of the page's actions
// ("_delete_settings", "_delete_custom_fonts", "_manage_privacy", "_export_backup", "_import_backup",
// "_feedback");
// an empty address makes a row that only displays.
#include "project/BackupArchive.h"
#include "ui/kit/Widget.h"

#include <string>
#include <vector>

namespace Engine::UI {
class Graphic;
class Image;
} // namespace Engine::UI

namespace Quorvel::UI {

class UISettingLink : public Widget {
public:
    Engine::UI::Image* Bkg = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;

    void Activate(const std::string& url);
    void OnClickLink();
    // Picks a backup archive and restores it behind the loading overlay.
    static void OnLoadBackupZip();
    // Restores the backup at `zip` (the picked file); what it did is shown to the user.
    static void RestoreBackup(const std::string& zip);
    // On the desktop asks for the folder through the file chooser, elsewhere writes into the
    // temporary cache; either way the user is told where the archive is.
    static void ChooseBackupFolder();
    static void WriteBackup(const std::string& folder = "");
    // The words of a restore's report: what came back and what was left out, and why.
    static std::string RestoreText(const Project::BackupArchive::Report& report);
    const std::string& Url() const { return url_; }

private:
    std::string url_;
};

} // namespace Quorvel::UI
