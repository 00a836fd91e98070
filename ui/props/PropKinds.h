#pragma once
// Which kind a prop or a layer is, by stored class name: true when its class is `shortName` or
// derives from it. The panel tells dozens of kinds apart (icons, warnings, canvas tools); naming
// them keeps it free of every prop folder's headers, and a kind not built yet never matches.
#include "engine/serial/TypeInfo.h"

#include <string_view>

namespace Quorvel::UI {

inline bool IsKind(const Engine::Serial::Object* object, std::string_view shortName) {
    if (!object) return false;
    for (const Engine::Serial::TypeInfo* t = &object->GetTypeInfo(); t; t = t->Base())
        if (t->ShortName() == shortName) return true;
    return false;
}

// The exact class (not a derived one).
inline bool IsExactKind(const Engine::Serial::Object* object, std::string_view shortName) {
    return object && object->GetTypeInfo().ShortName() == shortName;
}

} // namespace Quorvel::UI
