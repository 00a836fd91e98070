/*
 * Keeps the one project instance of the process and takes its tree apart at quit.
 */
#include "model/OpenProject.h"

#include "core/Context.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeTree.h"
#include "model/playback/FetchManager.h"

#include <mutex>

namespace Quorvel {

OpenProject& OpenProject::Current() {
    static OpenProject project;
    return project;
}

void OpenProject::DestroyTree() {
    std::shared_ptr<Logic::NodeGroup> output;
    {
        std::lock_guard lock(Logic::NodeTree::Lock());
        // Moving the group out keeps it alive past the lock, so Destroy runs with the lock
        // released and Output already null.
        output = std::move(Output);
        Output.reset();
        Root.reset();
    }
    if (output) output->Destroy();
    if (Context) {
        Context->Node.reset();
        Context->AddForGroup.reset();
    }
}

} // namespace Quorvel
