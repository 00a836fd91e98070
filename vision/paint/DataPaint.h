#pragma once
// The paint prop that a shape or mask owns for its painted type: brush settings, the stroke
// animation and the painted texture. Painting itself (strokes, frames, the texture) belongs to the
// paint tools, which are not built yet: until then the texture stays empty and the redraws log once.
#include "engine/gpu/RenderTexture.h"
#include "model/params/NData.h"

#include <memory>

namespace Quorvel::Data {

class DataPaint : public NData {
    QV_SERIAL_CLASS(DataPaint)
    DataPaint(); // the project reader supplies the parameters
    DataPaint(Logic::NodeBase* node, float defaultBrushSize);

    // The painted picture the shape generator samples; none until something is painted.
    std::shared_ptr<Engine::RenderTexture> PaintTex;

    // Redraws the strokes painted up to `localTime` into the texture.
    void RestoreFrame(float localTime);
    // How many painted frames the prop holds.
    int FrameCount() const { return 0; }

    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;
    void ResetResolution() override;
    void ResetParameters() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;
};

} // namespace Quorvel::Data
