#include "model/OpenProject.h"

#include "core/Context.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"

namespace Quorvel {

OpenProject& OpenProject::Current() {
    static OpenProject project;
    return project;
}

} // namespace Quorvel
