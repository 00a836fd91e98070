#pragma once
// The part of the template importer that needs no screen: reads the project a video carries
// and makes it a project of its own (new GUID, the append-template switch off) in the projects
// folder, read and saved through the project loader so its class names and file names pass the
// same checks as any project file.
#include <memory>
#include <string>

#include "mini/TPReader.h"

namespace Quorvel::Logic {
class NodeGroup;
}

namespace Quorvel::MINI {

class TemplateImporter {
public:
    // The project a video carries, read and migrated through the loader's checks; none with the
    // reason in `error` and the reader's verdict (no code, or code that does not read) in `status`.
    static std::shared_ptr<Logic::NodeGroup> ReadRoot(const std::string& videoPath, std::string* error,
                                                      TPReader::EResult* status = nullptr);
    // The same for what a reader already read from the video.
    static std::shared_ptr<Logic::NodeGroup> RootOf(const TPReader::Result& read, std::string* error,
                                                    TPReader::EResult* status = nullptr);
    // The new project's folder, or "" with the reason in `error`.
    static std::string ImportNew(const std::string& videoPath, std::string* error);
    // Makes a root read from a video a project of its own and saves it, with the video's first
    // frame as its picture: its folder, or "".
    static std::string SaveAsNew(const std::shared_ptr<Logic::NodeGroup>& root, const std::string& videoPath,
                                 std::string* error);
};

} // namespace Quorvel::MINI
