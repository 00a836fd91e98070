#include "model/nodes/draw/NodeShapeKinds.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataBlend.h"
#include "model/nodes/draw/ModelViewHooks.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "props/effects/DataEffect.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/DataShape2.h"
#include "model/params/NData.h"
#include "render/IRenderProperty.h"

#include <algorithm>

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeShape, "Quorvel.Logic.NodeShape", Node) { b.Field("ShapeType", &NodeShape::ShapeType); }
QV_SERIAL_REGISTER(NodeShape2, "Quorvel.Logic.NodeShape2", Node) { b.Field("ShapeType", &NodeShape2::ShapeType); }
QV_SERIAL_REGISTER(NodeSaber, "Quorvel.Logic.NodeSaber", Node) { b.Field("Data", &NodeSaber::Data); }

NodeShape::NodeShape() = default;
NodeShape::NodeShape(EType type) : Node(ENode::Normal), ShapeType(type) {}

std::array<glm::vec2, 4> NodeShape::InitialPoints(float fraction) {
    const glm::vec2 size = NodeServices::Get().ViewportSize();
    const glm::vec2 c = size * 0.5f;
    const float d = size.x * fraction;
    const std::array<glm::vec2, 4> points{c + glm::vec2(-d, 0), c + glm::vec2(0, d), c + glm::vec2(d, 0),
                                          c + glm::vec2(0, -d)};
    std::array<glm::vec2, 4> out{};
    for (size_t i = 0; i < 4; ++i) out[i] = size.x > 0 && size.y > 0 ? points[i] / size : glm::vec2(0.5f);
    return out;
}

void NodeShape::OnConstructed() {
    Node::OnConstructed();
    const auto points = InitialPoints(0.25f);
    Props->insert(Props->begin(),
                  std::make_shared<Data::DataShape>(this, std::vector<glm::vec2>(points.begin(), points.end())));
    SelectedPropId = 0;
}

namespace {
// A shape pass (either generation) draws its outline afresh over whatever it reads, so a source pass (a mesh warp)
// moved to the front would bend an empty picture: it goes right after the shape pass instead and
// bends what the shape drew.
std::vector<Node::PropPtr> ShapeFirst(std::vector<Node::PropPtr> list) {
    const auto command = [](const Node::PropPtr& p) {
        auto* rp = dynamic_cast<Renderer::IRenderProperty*>(p.get());
        return rp ? rp->GetCommand() : Renderer::ERenderCommand::TexSource;
    };
    if (list.empty() || !Data::NData::IsSourceRC(static_cast<int>(command(list.front())))) return list;
    for (size_t i = 1; i < list.size(); ++i) {
        const auto c = command(list[i]);
        if (c != Renderer::ERenderCommand::Shape && c != Renderer::ERenderCommand::Shape2) continue;
        std::rotate(list.begin(), list.begin() + static_cast<long>(i), list.begin() + static_cast<long>(i) + 1);
        break;
    }
    return list;
}
} // namespace

std::vector<Node::PropPtr> NodeShape::GetRenderProperties(bool includeTransform) {
    return ShapeFirst(Node::GetRenderProperties(includeTransform));
}

NodeShape2::NodeShape2() = default;
NodeShape2::NodeShape2(EType) : Node(ENode::Normal) {} // the type is not stored (nothing reads it)

void NodeShape2::OnConstructed() {
    Node::OnConstructed();
    const auto points = NodeShape::InitialPoints(0.5f);
    Props->insert(Props->begin(),
                  std::make_shared<Data::DataShape2>(this, std::vector<glm::vec2>(points.begin(), points.end())));
    SelectedPropId = 0;
}

std::vector<Node::PropPtr> NodeShape2::GetRenderProperties(bool includeTransform) {
    return ShapeFirst(Node::GetRenderProperties(includeTransform));
}

void NodeShape2::ResetRT(bool highres) { ResetRTUnless3D(highres); }

void NodeShape2::Draw3D(int mode) {
    for (const auto& p : GetPropList())
        if (auto* shape = dynamic_cast<Data::DataShape2*>(p.get())) {
            // A 3D prop of the layer (extruder, fracture, particles, balls, shatter) draws in its
            // place, as on a second-generation text layer.
            if (auto* view = shape->GetView()) Draw3DChain(*this, view, mode);
            return;
        }
}

NodeSaber::NodeSaber() = default;
NodeSaber::NodeSaber(std::shared_ptr<Engine::Serial::Object> path) : Node(ENode::Normal), path_(std::move(path)) {}

void NodeSaber::OnConstructed() {
    // The new-layer menu makes its saber layer through the constructor the project reader uses,
    // which leaves the lists unmade: give it what every new normal layer has.
    if (!Props) {
        Type = ENode::Normal;
        ChildList.emplace();
        Props.emplace();
        ID = SID++;
        Version = Env::DataVersion;
    }
    Node::OnConstructed();
    if ((Data = ModelViewHooks::Get().CreateSaber(*this, path_))) {
        Props->insert(Props->begin(), Data);
        Name = Data->GetName();
        // Sabers made along a path are of this version too (the empty-path prop marks itself).
        if (path_ && !Data->GetParam("_new_version")) {
            auto v = std::make_shared<Data::PFloat>("_new_version", 1.0f, 0.0f, 4.0f, nullptr, Data.get());
            v->HideInUI = true;
            Data->AddParam(v);
        }
    }
    auto fill = std::make_shared<Data::DataEffect>(NodeFill::kSolidColor, this);
    if (auto c = fill->Get<Data::PColor>("_color")) c->Color = c->OriColor = Data::Color(0, 0, 0, 1);
    Props->insert(Props->begin(), fill);
    SelectedPropId = 1;
    auto blend = std::make_shared<Data::DataBlend>(this);
    blend->Get<Data::PEnum>("_blend_mode")->Set(8.0f, true); // "_Screen"
    Props->push_back(blend);
}

float NodeSaber::GetTimeLineEnd() const { return TimeLine->Duration; }

} // namespace Quorvel::Logic
