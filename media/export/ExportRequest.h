#pragma once
// What a screen asks to export, and the exporter's job made from it for the open project (its
// root, settings and the project's export size and codec). The preparation every export needs
// first is ExportStart's (project/).
#include <memory>
#include <optional>
#include <string>

#include "media/export/Exporter.h"

namespace Quorvel::Logic {

class Node;

struct ExportRequest {
    // Where the video goes; empty for the project's export location (Exporter::OutputPathFor).
    std::string outputPath;
    // The exported tree: the open project, saved first to its file in the projects folder (the
    // file the template code frames carry), or a tree read from a saved project folder (the batch
    // exporter), exported as saved there.
    enum class Tree { OpenProject, ReadFromFolder };
    Tree tree = Tree::OpenProject;
    // ReadFromFolder: the folder's project file, which the template code frames carry.
    std::string projectFile;
    // The range: the layer whose kept span is exported (MINI); null for the whole timeline.
    std::shared_ptr<Node> span;

    // The job for the open project; none (the reason in `error`, logged) without a project or
    // when the picture targets cannot be made.
    std::optional<Exporter::Job> MakeJob(std::string& error) const;
};

} // namespace Quorvel::Logic
