/*
 * Binds each flag to its handler in the one shared map; assigning by key overwrites, so repeated
 * calls add no duplicates.
 */
#include "app/CliCommands.h"

namespace App {

void RegisterCliCommands() {
    CliCommands()["--export"] = ExportCommand;
    CliCommands()["--gfx-probe"] = GfxProbeCommand;
    CliCommands()["--shot"] = ShotCommand;
    CliCommands()["--import-template"] = ImportTemplateCommand;
    CliCommands()["--load-qr"] = LoadQRCommand;
    CliCommands()["--make-mini-samples"] = MakeMINISamplesCommand;
}

} // namespace App
