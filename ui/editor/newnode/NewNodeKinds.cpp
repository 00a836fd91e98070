/*
 * Fills the new-node operation's table of factories, keyed by menu path. Each factory ignores the
 * string it is given and makes a new node on every call, so no node exists until one is asked for.
 * A path here must match the menu's exactly to be found.
 */
#include "ui/editor/newnode/NewNodeKinds.h"

#include "core/Extension.h"
#include "model/nodes/draw/NodeAdjustment.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "ops/OPNewNode.h"

namespace Quorvel::UI {

using Logic::Node;

void NewNodeKinds::Register() {
    using Ops::OPNewNode;
    // Called inside the factories, so the text is looked up when a node is made, not at
    // registration. They capture it by copy because they outlive this function.
    const auto text = [] { return Extension::LocString("_Text"); };
    OPNewNode::RegisterKind("_NewNode/_Text",
                            [text](const std::string&) { return Node::New<Logic::NodeViewText>(text()); });
    OPNewNode::RegisterKind("_NewNode/_Text2",
                            [text](const std::string&) { return Node::New<Logic::NodeViewText2>(text()); });
    OPNewNode::RegisterKind("_NewNode/_Text3D",
                            [text](const std::string&) { return Node::New<Logic::NodeViewText3D>(text()); });
    OPNewNode::RegisterKind("_NewNode/_Shape/_Shape", [](const std::string&) {
        return Node::New<Logic::NodeShape>(Logic::NodeShape::EType::Polygon);
    });
    // The second shape kind takes its starting type from NodeShape's enum too.
    OPNewNode::RegisterKind("_NewNode/_Shape/_Shape2", [](const std::string&) {
        return Node::New<Logic::NodeShape2>(Logic::NodeShape::EType::Polygon);
    });
    // Starts as a solid, opaque white.
    OPNewNode::RegisterKind("_NewNode/_Fill", [](const std::string&) {
        return Node::New<Logic::NodeFill>(Logic::NodeFill::kSolidColor, Data::Color(1, 1, 1, 1));
    });
    OPNewNode::RegisterKind("_NewNode/_AdjustmentLayer",
                            [](const std::string&) { return Node::New<Logic::NodeAdjustment>(""); });
    OPNewNode::RegisterKind("_NewNode/_Saber", [](const std::string&) { return Node::New<Logic::NodeSaber>(); });
    OPNewNode::RegisterKind("_NewNode/_3D/_Camera",
                            [](const std::string&) { return Node::New<Logic::NodeCamera>(Logic::ENode::Normal); });
}

} // namespace Quorvel::UI
