/*
 * Stands each character quad of a text layout on a ring in the XZ plane. One overload reads radius
 * and rotation at the layer's current time and hands them to the static one, which rewrites the
 * vertices in place. Only a quad's shape survives: its laid-out position is dropped, so line
 * breaks and letter spacing do not affect the result.
 */
#include "props/text/DataTextCircularWarp.h"

#include "model/nodes/Node.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/ParamTable.h"
#include "ops/OPNewProp.h"
#include "props/text/TextParamRead.h"

#include <glm/gtc/quaternion.hpp>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataTextCircularWarp, "Quorvel.Data.DataTextCircularWarp", NData) {}

DataTextCircularWarp::DataTextCircularWarp() = default;

DataTextCircularWarp::DataTextCircularWarp(Logic::NodeBase* node) : NData(node) {
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
    ParamTable t(*this);
    t.Float("_radius", 1.0f, 0.0f, 2.0f).AboveZero();
    t.Float("_rotation", 0.0f, 0.0f, 360.0f).Cycle(360.0f);
}

void DataTextCircularWarp::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    // The pointer is not saved, so it is found again here; it becomes null when the node is of
    // another kind.
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
}

std::shared_ptr<NData> DataTextCircularWarp::CreateInstanceForClone() const {
    return std::make_shared<DataTextCircularWarp>(Node);
}

void DataTextCircularWarp::UpdateCircular(Engine::TextInfo& layout) {
    auto* layer = Layer();
    const float time = layer ? layer->CCurTime : 0.0f;
    UpdateCircular(layout, Text::FloatAt(*this, "_radius", time, 1.0f), Text::FloatAt(*this, "_rotation", time, 0.0f));
}

void DataTextCircularWarp::UpdateCircular(Engine::TextInfo& layout, float radius, float rotation) {
    const int n = layout.characterCount;
    for (int i = 0; i < n; ++i) {
        int v0 = 0;
        Engine::TextMeshInfo* mesh = layout.Quad(i, v0);
        if (!mesh) continue; // no quad inside its sub-mesh
        auto& v = mesh->vertices;
        const glm::vec3 m = (v[static_cast<size_t>(v0)] + v[static_cast<size_t>(v0 + 2)]) * 0.5f;
        // Dividing by n, not n - 1, keeps the last character off the first one's place. With n = 4
        // and rotation 0 the angles are 360, 270, 180 and 90 degrees, and character 1 lands at x =
        // +radius.
        const float theta = rotation + (1.0f - static_cast<float>(i) / static_cast<float>(n)) * 360.0f;
        const glm::quat q = glm::angleAxis(glm::radians(theta), glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::vec3 rim = radius * (q * glm::vec3(0.0f, 0.0f, -1.0f));
        for (int k = 0; k < 4; ++k) {
            glm::vec3& p = v[static_cast<size_t>(v0 + k)];
            p = q * (p - m) + rim;
        }
    }
}

} // namespace Quorvel::Data
