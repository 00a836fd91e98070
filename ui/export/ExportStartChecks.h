#pragma once
// What the export screen and the batch-export panel check around a start: a video of the same
// name in the export folder is replaced only when the user agrees (every new project is called
// "Untitled", so two projects would otherwise overwrite each other's video), and an export the
// encoder could not open says where it could not write instead of doing nothing; one that broke
// off on the way (a full disk, most often) says so too, where it otherwise just ended.
#include <functional>
#include <string>

namespace Quorvel::UI {

class ExportStartChecks {
public:
    // The file a new export of the open project writes.
    static std::string PlannedOutput();
    // Runs `start` at once when nothing would be replaced, else after the user agreed.
    static void ConfirmReplace(std::function<void()> start);
    // The error dialog of a start that failed to write `plannedFile`, naming its folder.
    static void ShowStartFailed(const std::string& plannedFile);
    // The error dialog of an export that could not write `file` to the end, naming its folder.
    static void ShowFinishFailed(const std::string& file);
    // A finished export names the file it wrote.
    static void ShowFinished(const std::string& file);
};

} // namespace Quorvel::UI
