#pragma once
// The part of the template importer that needs no screen: reads the project a video carries
// and makes it a project of its own (new GUID, the append-template switch off) in the projects
// folder, read and saved through the project loader so its class names and file names pass the
// same checks as any project file.
#include <string>

namespace Quorvel::MINI {

class TemplateImporter {
public:
    // The new project's folder, or "" with the reason in `error`.
    static std::string ImportNew(const std::string& videoPath, std::string* error);
};

} // namespace Quorvel::MINI
