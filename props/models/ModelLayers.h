#pragma once
// How a model layer binds its view and prop (installed as the layer tree's model-view hooks): a
// new layer gets a prop made by its view, titled after it; a layer read from a project binds its
// stored prop. An imported model's view reads the layer's model file first.
#include <string>

namespace Quorvel::Logic {
class NodeView;
}

namespace Quorvel::Models {

class ViewModel;

class ModelLayers {
public:
    static void CreateData(Logic::NodeView& layer, const std::string& name);
    static void SetData(Logic::NodeView& layer);
    static ViewModel* ViewOf(const Logic::NodeView& layer);

private:
    static void LoadImported(Logic::NodeView& layer, ViewModel& view);
};

} // namespace Quorvel::Models
