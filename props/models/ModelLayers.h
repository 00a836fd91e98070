#pragma once
// How a model layer binds its view and prop (installed as the layer tree's model-view hooks): a
// new layer gets a prop made by its view, titled after it; a layer read from a project binds its
// stored prop. An imported model's view reads the layer's model file first.
#include "project/MediaRegistry.h"

#include <string>
#include <vector>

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
    // An imported model layer's file for the project's file work (the clean, a moved project's
    // paths, archives): the model in the project's Models folder. Its view reads it and reports a
    // failure itself.
    static void Collect(const std::shared_ptr<Logic::Node>& node, std::vector<Project::MediaRef>& out);

private:
    static void LoadImported(Logic::NodeView& layer, ViewModel& view);
};

} // namespace Quorvel::Models
