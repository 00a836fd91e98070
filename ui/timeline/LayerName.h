#pragma once
// The name the time line panels show for a layer: the project root reads as the project.
#include "core/Extension.h"
#include "model/nodes/Node.h"

#include <string>

namespace Quorvel::UI {

inline std::string LayerName(const Logic::Node& node) {
    return node.Type == Logic::ENode::Root ? Extension::LocString("_project") : node.Name;
}

} // namespace Quorvel::UI
