#pragma once
// The roto brush: strokes mark the foreground (or erase marks) on the prop's hint canvas, and
// after each dragged stroke the learner is asked for the layer's mask. Roto strokes are not undo
// steps. Keys while the tool is on: Z drops the mask and the kept picture, X evaluates the mask
// on the kept picture (taking one first).
#include "engine/scene/Handle.h"
#include "ui/tools/UIBrushTool.h"

#include <memory>

namespace Engine {
class Texture;
}
namespace Engine::UI {
class EventSystem;
}
namespace Quorvel::Data {
class DataRotoBrush;
}

namespace Quorvel::UI {

class UIPainterRotoBrush : public UIBrushTool {
public:
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Deactivate() override;
    void SetData(Data::DataRotoBrush* roto) { paintData_ = roto; }
    Data::DataRotoBrush* RotoData() const { return paintData_; }
    const std::shared_ptr<Engine::Texture>& Image() const { return image_; }

    // The Z and X keys.
    void ClearMask();
    void EvalMask();
    void OnDestroy() override { RemoveKeys(); }

protected:
    void BeginStroke(float time, glm::vec2 p) override;
    void PaintStroke(glm::vec2 p, bool dragging) override;
    void EndStroke() override;
    void AfterDraggedStroke() override;

private:
    // The layer's picture as it is now, kept until Z.
    void TakeImage();
    void AddKeys();
    void RemoveKeys();

    Data::DataRotoBrush* paintData_ = nullptr; // held through data_
    std::shared_ptr<Engine::Texture> image_;
    Engine::Handle<Engine::UI::EventSystem> keys_;
    int clearKey_ = 0, evalKey_ = 0;
};

} // namespace Quorvel::UI
