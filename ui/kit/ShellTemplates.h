#pragma once
// The object templates of the shell's widgets (dialog, toast, loading overlay, menus, pop-up,
// tags, highlight frame, touch indicator), registered by path. Sizes are canvas units; colours
// come from UIStyle when the widgets activate.
namespace Quorvel::UI {

void RegisterShellTemplates();

} // namespace Quorvel::UI
