#include "model/nodes/draw/NodeAdjustment.h"

#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataAdjustment.h"

#include <algorithm>

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeAdjustment, "Quorvel.Logic.NodeAdjustment", Node) { b.Field("Data", &NodeAdjustment::Data); }

NodeAdjustment::NodeAdjustment() = default;

NodeAdjustment::NodeAdjustment(const std::string&) : Node(ENode::Normal) {}

void NodeAdjustment::OnConstructed() {
    Node::OnConstructed();
    Data = std::make_shared<Data::DataAdjustment>(this);
    Props->push_back(Data);
    SelectedPropId = 1;
}

float NodeAdjustment::GetTimeLineEnd() const { return TimeLine->Duration; }

void NodeAdjustment::Draw(float wtime, bool setView) {
    if (!OpenProject::Current().Root) return;
    if (wtime < 0.0f) wtime = std::max(CCurTime + GetTimeLinePos(), 0.0f);
    OpenProject::Current().Root->Draw(wtime, setView);
}

void NodeAdjustment::ResetRT(bool) {
    auto& services = NodeServices::Get();
    if (RT) services.DestroyRT(RT);
    RT = services.CreateRT(16, 16, false, false, false);
    if (!UIRT) UIRT = services.CreateRT(UIRT_SIZE, UIRT_SIZE, false, false, false);
}

} // namespace Quorvel::Logic
