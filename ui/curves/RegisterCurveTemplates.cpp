/*
 * Registers the builders of the key marker and curve handle, which must happen before a panel
 * requests either template.
 */
#include "ui/curves/RegisterCurveTemplates.h"

#include "engine/scene/Templates.h"
#include "ui/curves/UICurveHandler.h"
#include "ui/curves/UIParamKey.h"

namespace Quorvel::UI {

void RegisterCurveTemplates() {
    Engine::Templates::Register(UIParamKey::Template, UIParamKey::Build);
    Engine::Templates::Register(UICurveHandler::Template, UICurveHandler::Build);
}

} // namespace Quorvel::UI
