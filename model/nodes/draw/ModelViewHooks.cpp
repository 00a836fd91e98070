#include "model/nodes/draw/ModelViewHooks.h"

namespace Quorvel::Logic {

ModelViewHooks& ModelViewHooks::Get() {
    static ModelViewHooks hooks = [] {
        ModelViewHooks h;
        h.HideSourceTexture = [](const Data::NData&) { return true; };
        h.CreateData = [](NodeView&, const std::string&) {};
        h.SetData = [](NodeView&) {};
        return h;
    }();
    return hooks;
}

} // namespace Quorvel::Logic
