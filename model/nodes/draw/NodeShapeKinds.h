#pragma once
// Layers whose picture comes from a generating prop at the front of their props: first- and
// second-generation shapes (the shape props belong to the shape subsystem) and the saber stroke
// over a black fill, screened onto the layers below.
#include "model/nodes/Node.h"

#include <glm/vec2.hpp>

#include <array>

namespace Quorvel::Logic {

class NodeShape : public Node {
    QV_SERIAL_CLASS(NodeShape)
public:
    enum class EType : std::int32_t { Dummy = 0, Polygon = 1 };
    NodeShape();
    explicit NodeShape(EType type);
    EType ShapeType = EType::Dummy;

    // The first outline: four points around the viewport centre at `fraction` of the viewport's
    // width (left, up, right, down), in normalised canvas coordinates.
    static std::array<glm::vec2, 4> InitialPoints(float fraction);
    std::vector<PropPtr> GetRenderProperties(bool includeTransform) override;
    void OnConstructed() override;
};

class NodeShape2 : public Node {
    QV_SERIAL_CLASS(NodeShape2)
public:
    using EType = NodeShape::EType;
    NodeShape2();
    explicit NodeShape2(EType type);
    EType ShapeType = EType::Dummy;

    // Base targets unless the layer draws straight into the 3D pass (then 16 x 16).
    void ResetRT(bool highres) override;
    void Draw3D(int mode) override;
    void OnConstructed() override;
    std::vector<PropPtr> GetRenderProperties(bool includeTransform) override;
};

class NodeSaber : public Node {
    QV_SERIAL_CLASS(NodeSaber)
public:
    NodeSaber();
    // From a path (a character outline, a traced curve): black fill, saber, transform, screen blend.
    explicit NodeSaber(std::shared_ptr<Engine::Serial::Object> path);
    // The saber prop (kept in Props as well).
    std::shared_ptr<Data::NData> Data;

    float GetTimeLineStart() const override { return 0.0f; }
    float GetTimeLineEnd() const override;
    void OnConstructed() override;

private:
    std::shared_ptr<Engine::Serial::Object> path_;
};

} // namespace Quorvel::Logic
