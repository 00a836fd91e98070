#include "mini/MINIHooks.h"

#include "engine/log/Log.h"
#include "model/nodes/media/NodeMedia.h"

#include <cstdlib>
#include <cstring>

namespace Quorvel::MINI {

MINIHooks& MINIHooks::Get() {
    static MINIHooks hooks;
    return hooks;
}

bool MINIHooks::AuthoringRun() {
    const char* v = std::getenv("QUORVEL_AUTHORING");
    return v && std::strcmp(v, "1") == 0;
}

void MINIHooks::OpenReplace(const std::shared_ptr<Logic::Node>& layer) {
    auto media = std::dynamic_pointer_cast<Logic::NodeMedia>(layer);
    if (!media) return;
    if (auto& open = Get().ReplaceMedia) open(media);
    else Engine::Log::Warning("no template player to replace the media of " + media->Name);
}

} // namespace Quorvel::MINI
