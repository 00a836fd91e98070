#pragma once
// Media a project shows from outside its folder (projects made before picked files were copied
// in link the person's own files) brought into its "Medias" folder, so that the project's archive
// and the backup carry them. The copying itself is a MediaCopy; this finds what to copy and
// points the layers at the copies.
#include <filesystem>
#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Project {

class MediaGather {
public:
    // The distinct files the video, picture and sound layers of `root` show from outside
    // `folder`, those that exist (a missing one cannot be brought in).
    static std::vector<std::string> Outside(const Logic::Node& root, const std::filesystem::path& folder);
    // Points every media layer of `root` showing `sources[i]` at `copies[i]`; how many changed.
    static int Relink(const Logic::Node& root, const std::vector<std::string>& sources,
                      const std::vector<std::string>& copies);

    // The same for a project folder that is not open: its project file is read for the question
    // and written again, through a temporary file, with the layers pointing at the copies.
    static std::vector<std::string> OutsideOfFolder(const std::filesystem::path& folder);
    static bool RelinkFolder(const std::filesystem::path& folder, const std::vector<std::string>& sources,
                             const std::vector<std::string>& copies, std::string* error);

    static std::filesystem::path MediasOf(const std::filesystem::path& folder);
};

} // namespace Quorvel::Project
