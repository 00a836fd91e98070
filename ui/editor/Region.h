#pragma once
// A marker for an editor region (the viewport container derives from it).
#include "ui/kit/Widget.h"

namespace Quorvel::UI {

class Region : public Widget {};

} // namespace Quorvel::UI
