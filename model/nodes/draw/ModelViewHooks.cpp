#include "model/nodes/draw/ModelViewHooks.h"

#include "engine/log/Log.h"
#include "model/params/NData.h"

namespace Quorvel::Logic {

ModelViewHooks& ModelViewHooks::Get() {
    static ModelViewHooks hooks = [] {
        ModelViewHooks h;
        h.HideSourceTexture = [](const Data::NData&) { return true; };
        h.CreateData = [](NodeView&, const std::string&) {};
        h.SetData = [](NodeView&) {};
        // The model views' registration installs the saber prop; without it a saber layer is bare.
        h.CreateSaber = [](Node&, const std::shared_ptr<Engine::Serial::Object>&) -> std::shared_ptr<Data::NData> {
            return nullptr;
        };
        return h;
    }();
    return hooks;
}

} // namespace Quorvel::Logic
