#pragma once
// Installs the hooks through which the application object, the operations and the remote
// settings reach the small shell panels (import progress, campaign banner).
namespace Quorvel::UI {

struct ShellPanels {
    static void Install();
};

} // namespace Quorvel::UI
