/*
 * Binds seven handle template paths to the static Build functions of their handle classes, so that
 * a handle made from one of these templates is assembled by its own class instead of as a plain
 * UIHandler.
 */
#include "ui/tools/ToolHandlerKinds.h"

#include "engine/scene/Templates.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIMeshWarp.h"
#include "ui/tools/UIPathHandler.h"
#include "ui/tools/UIPuppet.h"
#include "ui/tools/UIRangeTool.h"
#include "ui/tools/UIToolText.h"
#include "ui/tools/UIShape2.h"
#include "ui/tools/UIPointViewers.h"

namespace Quorvel::UI {

// The names are the ones ToolPool::Get takes, since both sides put the folder in front through
// ToolTemplates::Path; renaming one here means renaming it at its callers.
void ToolHandlerKinds::Register() {
    Engine::Templates::Register(ToolTemplates::Path("ScreenPointHandler"), UIScreenHandler::Build);
    Engine::Templates::Register(ToolTemplates::Path("PathHandler"), UIPathHandler::Build);
    Engine::Templates::Register(ToolTemplates::Path("GridPinHandler"), UIGridPinHandler::Build);
    Engine::Templates::Register(ToolTemplates::Path("PinHandler"), UIPinHandler::Build);
    Engine::Templates::Register(ToolTemplates::Path("RangeToolHandler"), UIRangeToolHandler::Build);
    Engine::Templates::Register(ToolTemplates::Path("TextHandler"), UIToolTextHandler::Build);
    Engine::Templates::Register(ToolTemplates::Path("Polyline"), UIShape2PolylinHandler::Build);
}

} // namespace Quorvel::UI
