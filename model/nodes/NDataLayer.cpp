// NData's owning layer, defined where layers are.
#include "model/nodes/Node.h"
#include "model/params/NData.h"

namespace Quorvel::Data {

Logic::Node* NData::Layer() const { return dynamic_cast<Logic::Node*>(Node); }

} // namespace Quorvel::Data
