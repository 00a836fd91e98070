#include "app/Registration.h"

#include "core/Config.h"
#include "core/RegisterCoreTypes.h"
#include "media/RegisterMediaTypes.h"
#include "model/RegisterModelTypes.h"
#include "model/params/NData.h"
#include "model/params/ParamServices.h"
#include "props/RegisterPropTypes.h"
#include "render/IRenderProperty.h"
#include "render/RegisterRenderPasses.h"
#include "vision/RegisterVisionTypes.h"

namespace Quorvel {

void RegisterAll() {
    RegisterCoreTypes();
    RegisterModelTypes();
    RegisterMediaTypes();
    RegisterVisionTypes();
    RegisterRenderPasses();
    RegisterPropTypes();

    Config::InstallServices();
    // Props that render answer their pass kind to the parameter model (hiding, transform space).
    Data::ParamServices::Get().RenderCommandOf = [](const Data::NData& prop) -> std::optional<int> {
        auto* rp = dynamic_cast<const Renderer::IRenderProperty*>(&prop);
        if (!rp) return std::nullopt;
        return static_cast<int>(const_cast<Renderer::IRenderProperty*>(rp)->GetCommand());
    };
}

} // namespace Quorvel
