#pragma once
// One shared host for routines of objects that are not behaviours themselves (font requests of
// the extruded-text table): a behaviour on a scene object of its own, found or made on demand.
#include "engine/scene/Component.h"

namespace Halvane::Common::Utilities {

class StaticCoroutine : public Engine::Behaviour {
public:
    // The remembered host; else the first one in the scene; else a new object "Static Coroutines"
    // carrying one. Null (logged) when none can be made.
    static StaticCoroutine* Instance();

    void OnDestroy() override;
    void OnApplicationQuit() override;
};

} // namespace Halvane::Common::Utilities
