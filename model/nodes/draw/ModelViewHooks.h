#pragma once
// What the layer tree asks of the 3D model views, particle and saber props, which live in a
// folder above it: props/models installs these from its registration entry. Until then a model
// layer binds no view data, a particle layer hides its own picture and a saber layer has no
// stroke.
#include <functional>
#include <memory>
#include <string>

namespace Engine::Serial {
class Object;
}

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Logic {

class Node;
class NodeView;

struct ModelViewHooks {
    // Whether a particle prop leaves its layer's own picture out of the frame.
    std::function<bool(const Data::NData& particleProp)> HideSourceTexture;
    // A new model layer: makes its prop from the layer's view (named `name`), adds and binds it.
    std::function<void(NodeView& layer, const std::string& name)> CreateData;
    // A model layer read from a project: binds its stored prop to its view.
    std::function<void(NodeView& layer)> SetData;
    // The stroke prop of a new saber layer: along `path` (a path parameter) when given, else with
    // an empty path to draw. Null when the prop kind is not there.
    std::function<std::shared_ptr<Data::NData>(Node& layer, const std::shared_ptr<Engine::Serial::Object>& path)>
        CreateSaber;

    static ModelViewHooks& Get();
};

} // namespace Quorvel::Logic
