/*
 * Ties a model layer to its view component and its prop. CreateData has the view make a new prop,
 * while SetData binds one the layer already has; both go through LoadImported first, because an
 * imported model's animation list comes from the loaded file. Collect separately describes an
 * imported layer's file to the project through callbacks.
 */
#include "props/models/ModelLayers.h"

#include "core/Extension.h"
#include "engine/log/Log.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "project/ProjectHooks.h"
#include "props/models/DataViewModel.h"
#include "props/models/ViewModel.h"

namespace Quorvel::Models {

ViewModel* ModelLayers::ViewOf(const Logic::NodeView& layer) {
    auto* obj = layer.ViewObject();
    return obj ? obj->GetComponent<ViewModel>() : nullptr;
}

void ModelLayers::LoadImported(Logic::NodeView& layer, ViewModel& view) {
    auto* custom = dynamic_cast<Logic::NodeViewModelCustom*>(&layer);
    // A view that already has a model is left alone, so binding the same layer again does not read
    // the file twice.
    if (!custom || view.Model) return;
    const std::string path = custom->ModelPath();
    std::string error;
    // An empty path is not tried but goes on to the report below, as a failed read does.
    if (!path.empty() && view.LoadModel(path, &error)) return;
    const std::string why = error.empty() ? path : error;
    Engine::Log::Error("the model of layer \"" + layer.Name + "\" was not read (" + path + "): " + why);
    // The project opens without the model; the person opening it is told which layer lost it.
    Project::ProjectHooks::Get().ShowInfo("_model_not_read", Extension::LocString("_model_not_read_text") + " \"" +
                                                                 layer.Name + "\"\n" + why);
}

void ModelLayers::Collect(const std::shared_ptr<Logic::Node>& node, std::vector<Project::MediaRef>& out) {
    auto layer = std::dynamic_pointer_cast<Logic::NodeViewModelCustom>(node);
    if (!layer || layer->AssetPath.empty()) return;
    Project::MediaRef ref;
    ref.kind = Project::MediaRef::Kind::Model;
    ref.node = node;
    // The callbacks hold the layer weakly, so they do not keep it alive themselves. Once it is
    // gone, getPath answers an empty string and setPath does nothing.
    std::weak_ptr<Logic::NodeViewModelCustom> weak = layer;
    ref.getPath = [weak] {
        auto l = weak.lock();
        return l ? l->ModelPath() : std::string();
    };
    ref.setPath = [weak](const std::string& path) {
        if (auto l = weak.lock()) l->AssetPath = path;
    };
    ref.load = [] { return true; };
    out.push_back(std::move(ref));
}

void ModelLayers::CreateData(Logic::NodeView& layer, const std::string& name) {
    auto* view = ViewOf(layer);
    if (!view) return;
    auto prop = view->CreateData(name, &layer);
    if (dynamic_cast<Logic::NodeViewModelCustom*>(&layer)) {
        // The model must be read before the next line asks the view for its animation states.
        LoadImported(layer, *view);
        prop->AddImportedModelParams(view->AnimationStates());
    }
    layer.Props->push_back(prop);
    // The index is taken after the push, so it selects the new prop: the first one gets 0.
    layer.SelectedPropId = static_cast<int>(layer.Props->size()) - 1;
    view->SetData(&layer, prop);
    layer.Name = prop->GetName();
}

void ModelLayers::SetData(Logic::NodeView& layer) {
    auto* view = ViewOf(layer);
    auto prop = layer.GetProp<Data::DataViewModel>(true);
    if (!view || !prop) return;
    LoadImported(layer, *view);
    // Without a model there are no states to fit to, so after a failed read the prop's animation
    // list is left as it was stored.
    if (view->Model) prop->FitAnimationList(view->AnimationStates());
    view->SetData(&layer, prop);
}

} // namespace Quorvel::Models
