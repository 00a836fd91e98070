#pragma once
// The library tile's picture for a project that MINI mode or the template player shows: those
// never save the project, so a project made from a template video would keep no picture. The
// first drawn frame gives it one, written as a saved project's is.
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::MINI {

class ProjectThumbnail {
public:
    // Writes the root's thumbnail into its project folder when the folder has none yet. True when
    // the folder holds a thumbnail afterwards.
    static bool WriteIfMissing(const Logic::Node& root);
};

} // namespace Quorvel::MINI
