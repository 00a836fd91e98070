#pragma once
// A modifier of a 2D text layer that places every laid-out character at a point of a Bezier
// path, spread by index (not by width), optionally turned to the path's normal. The view hides
// the characters it reports as unplaced.
#include "engine/textmesh/TextLayout.h"
#include "model/params/NData.h"
#include "props/shapes/views/VectorGeometry.h"

#include <optional>
#include <vector>

namespace Quorvel::Logic {
class NodeViewText2;
}
namespace Quorvel::Text {
class ViewText;
}

namespace Quorvel::Data {

class PPath;

class DataTextPathWarp : public NData {
    QV_SERIAL_CLASS(DataTextPathWarp)
    DataTextPathWarp();
    explicit DataTextPathWarp(Logic::NodeBase* node);

    // A path at one time as the placement walks it: the contour in fix-ratio space and the ratio.
    struct WarpPath {
        Shapes::BezierContour contour;
        int anchors = 0;
        float kx = 1.0f, ky = 1.0f;
    };

    void OnFixRef(Logic::NodeBase* node) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // Places the layout's characters; returns the indices of those it could not place, or none
    // when the path's source layer or its shape is missing (nothing is changed then).
    std::optional<std::vector<int>> UpdatePath(Engine::TextInfo& layout);
    // Places character `character` at path fraction p; false when it falls outside the path (or
    // its quad lies outside its sub-mesh, which is left untouched).
    static bool UpdatePath(Engine::TextInfo& layout, int character, float p, const WarpPath& path,
                           const Text::ViewText& view, float pathStretch, float pathPhase, bool pathCircle,
                           bool pathWarpDir, float pathOffset);
    // `path` at time T with the viewport's fix ratio (fx, fy).
    static WarpPath BuildPath(PPath& path, float T, glm::vec2 fixRatio);

private:
    Logic::NodeViewText2* node_ = nullptr; // not saved
};

} // namespace Quorvel::Data
