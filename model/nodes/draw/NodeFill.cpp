#include "model/nodes/draw/NodeFill.h"

#include "model/params/PColor.h"
#include "props/effects/DataEffect.h"

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeFill, "Quorvel.Logic.NodeFill", Node) { b.Field("Data", &NodeFill::Data); }

NodeFill::NodeFill() = default;

NodeFill::NodeFill(const std::string& path, const Data::Color& color)
    : Node(ENode::Normal), path_(path), color_(color) {}

void NodeFill::OnConstructed() {
    Node::OnConstructed();
    Data = std::make_shared<Data::DataEffect>(path_, this);
    if (path_.rfind(kSolidColor, 0) == 0) {
        Props->insert(Props->begin(), Data);
        SelectedPropId = 0;
        if (auto c = Data->Get<Data::PColor>("_color")) {
            c->Color = color_;
            c->OriColor = color_;
        }
    } else {
        Props->insert(Props->begin(), Data);
        Props->insert(Props->begin(), std::make_shared<Data::DataEffect>(kSolidColor, this));
        SelectedPropId = 1;
    }
    Name = Data->GetName();
}

float NodeFill::GetTimeLineEnd() const { return TimeLine->Duration; }

} // namespace Quorvel::Logic
