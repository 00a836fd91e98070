#pragma once
// The files a model names beside itself (a glTF's buffers and images, an OBJ's material libraries
// and the textures they name) and the copy of a picked model with them into a project's Models
// folder. A name that leads out of the model's own folder, or whose copy would land outside the
// Models folder, is not followed: a model from outside must not carry other files into a project.
#include <string>
#include <vector>

namespace Quorvel::Project {

class ModelSideFiles {
public:
    struct Named {
        std::string name;      // relative to the model's folder, "/" separated, as the importer opens it
        bool required = false; // a buffer: the meshes cannot do without it
    };
    // What `modelPath` names, each once, in file order; embedded data and data URIs are not files.
    static std::vector<Named> Of(const std::string& modelPath);

    struct Copied {
        std::string model;                // the copy of the model ("" when it was not copied)
        std::vector<std::string> missing; // names not found beside the picked file (or refused)
        bool requiredMissing = false;
    };
    // Copies the model and every file it names into `modelsFolder`, each at the same place
    // relative to the model.
    static Copied CopyInto(const std::string& modelPath, const std::string& modelsFolder);

    // A glTF names its files by relative URI, where "%20" and the like stand for their characters.
    static std::string DecodeUri(const std::string& uri);
};

} // namespace Quorvel::Project
