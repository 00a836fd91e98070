#pragma once
// A modifier of a 2D text layer that stands its characters on a ring about the text's vertical
// axis, spaced by index, each character turned with its place on the ring.
#include "engine/textmesh/TextLayout.h"
#include "model/params/NData.h"

namespace Quorvel::Logic {
class NodeViewText2;
}

namespace Quorvel::Data {

class DataTextCircularWarp : public NData {
    QV_SERIAL_CLASS(DataTextCircularWarp)
    DataTextCircularWarp();
    explicit DataTextCircularWarp(Logic::NodeBase* node);

    void OnFixRef(Logic::NodeBase* node) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // Bends the whole layout with the parameters at the layer's current time.
    void UpdateCircular(Engine::TextInfo& layout);
    // The same with an explicit radius and rotation (degrees).
    static void UpdateCircular(Engine::TextInfo& layout, float radius, float rotation);

private:
    Logic::NodeViewText2* node_ = nullptr; // not saved
};

} // namespace Quorvel::Data
