#include "core/RegisterCoreTypes.h"

#include "core/NPoint2.h"

namespace Quorvel {

void RegisterCoreTypes() { (void)NPoint2::StaticType(); }

} // namespace Quorvel
