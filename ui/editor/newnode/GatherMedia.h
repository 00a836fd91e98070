#pragma once
// The question before a save or an archive of a project whose layers show media from outside its
// folder (projects made before picked files were copied in): copy them into the project, so
// that its archive and the backup carry them. Copying runs behind the loading overlay with its
// progress; a copy that fails (a full disk) is said and leaves the layers as they were.
#include <functional>
#include <string>
#include <vector>

namespace Quorvel::UI {

class GatherMedia {
public:
    // Before the person saves the open project: asked once per opened project; `save` runs
    // after the answer (and after the copy, whether it worked or not).
    static void BeforeSave(std::function<void()> save);
    // Before project folders (none open) are archived: one question for all their outside
    // media; `archive` runs after the answer, and not when the agreed copy failed.
    static void BeforeArchive(const std::vector<std::string>& folders, std::function<void()> archive);
    // Every project folder of the library (the backup's).
    static std::vector<std::string> LibraryFolders();
};

} // namespace Quorvel::UI
