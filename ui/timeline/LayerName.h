#pragma once
// The names the time line panels show for a layer.
#include <string>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

// The project root reads as the project; every other layer by its name.
std::string LayerName(const Logic::Node& node);
// A 2D text layer shows the text it evaluates to now, on one line (its name when that is empty).
std::string LayerLabel(const Logic::Node& node);

} // namespace Quorvel::UI
