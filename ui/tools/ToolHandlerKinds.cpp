#include "ui/tools/ToolHandlerKinds.h"

#include "engine/scene/Templates.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIPointViewers.h"

namespace Quorvel::UI {

void ToolHandlerKinds::Register() {
    Engine::Templates::Register(ToolTemplates::Path("ScreenPointHandler"), UIScreenHandler::Build);
}

} // namespace Quorvel::UI
