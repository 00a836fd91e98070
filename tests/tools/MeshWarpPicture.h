#pragma once
// A tool test that reads the preview's pixels under the mesh-warp grid.
#include "ToolFixture.h"

#include "engine/ui/UiLineRenderer.h"
#include "props/mesh/DataMeshWarp.h"
#include "ui/tools/UIMeshWarp.h"

namespace QvTest {

class MeshWarpPicture : public ToolTest {
protected:
    // Adds `layer` with a 2 x 2 warp after its own props, as the prop menu adds it, and opens the
    // warp's row so the grid's handles show; none when the tool does not come on.
    Quorvel::UI::UIMeshWarp* StartWarp(const NodePtr& layer) {
        Add(layer);
        auto warp = std::make_shared<Quorvel::Data::DataMeshWarp>(nullptr);
        layer->Props->push_back(warp);
        warp->OnFixRef(layer.get());
        warp->OnAddedOrRemoved(true);
        warp->GetParam("_cols")->Set(2.0f, false);
        warp->GetParam("_rows")->Set(2.0f, false);
        if (!OpenRow(layer)) return nullptr;
        ui->Step(4);
        return View()->MeshWarp->IsOn() ? View()->MeshWarp : nullptr;
    }
    // Brightness (0 to 255) of the preview at a screen point, with the tool's handles and guide
    // lines out of the picture for the moment.
    float BrightnessAt(glm::vec2 p) {
        std::vector<unsigned char> rgba;
        if (!CaptureWithoutTools(rgba)) return -1;
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return i + 2 < rgba.size() ? (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0f : -1;
    }
};

} // namespace QvTest
