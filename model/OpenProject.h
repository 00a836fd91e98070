#pragma once
// The open project: its tree (the output group holding the root), a decoded template not adopted
// yet, the live editor context and the preview's fetch manager. There is one per process, reached
// through Current(); the application object fills and clears it (new project, open, quit), and
// tests set it up through tests/support/ProjectTree.h. Main thread only.
#include <memory>

namespace Quorvel {

class Context;
namespace Logic {
class NodeGroup;
class FetchManager;
} // namespace Logic

class OpenProject {
public:
    // The live editor context (null until start-up creates it).
    std::shared_ptr<Quorvel::Context> Context;
    // The output group (holds the root, carries the final picture) and the project's root.
    std::shared_ptr<Logic::NodeGroup> Output;
    std::shared_ptr<Logic::NodeGroup> Root;
    // A decoded template project not adopted yet (set by the template importer).
    std::shared_ptr<Logic::NodeGroup> TempRoot;
    // The editor's preview: frame requests, frame cache and playback (null until start-up).
    std::shared_ptr<Logic::FetchManager> FetchMgr;

    static OpenProject& Current();

    // The quit's end of the tree: the output group taken out under the tree lock, then destroyed
    // with every layer below it (the targets go back); the context forgets its layers.
    void DestroyTree();
};

} // namespace Quorvel
