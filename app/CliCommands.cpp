#include "app/CliCommands.h"

namespace App {

void RegisterCliCommands() {
    CliCommands()["--export"] = ExportCommand;
    CliCommands()["--gfx-probe"] = GfxProbeCommand;
}

} // namespace App
