#pragma once
// Turns a layer or a whole group into a field of small spheres, cubes or triangles laid on a
// grid over its image and showing it, scattered, twisted, displaced, dissolved and shaded on the
// GPU from these settings and the layer time; drawn by its ball view in the 3D pass.
#include "props/models/PropViews.h"
#include "model/params/NData.h"
#include "render/IRender3DProperty.h"

namespace Quorvel::Models {
class ViewBallAction;
}

namespace Quorvel::Data {

class DataBallAction : public NData, public Renderer::IRender3DProperty {
    QV_SERIAL_CLASS(DataBallAction)
    static constexpr const char* kMenuPath = "_NewProp/_Effect/3D/_BallAction";
    DataBallAction() = default;
    explicit DataBallAction(Logic::NodeBase* node);
    ~DataBallAction() override;

    Models::ViewBallAction* View() const;

    void OnFixRef(Logic::NodeBase* node) override;
    // Added: binds a view and redraws the layer two frames later; removed: destroys the view.
    void OnAddedOrRemoved(bool added) override;
    void ResetForPlaying() override;
    // A set of the shape rebuilds the combined mesh; a key edit does not.
    void OnDataChanged(const std::string& key, EDataChange change);
    void Render3D(ERenderMode mode) override;

private:
    void Watch();
    Models::OwnedView<Models::ViewBallAction> view_; // its scene object belongs to this prop
};

} // namespace Quorvel::Data
