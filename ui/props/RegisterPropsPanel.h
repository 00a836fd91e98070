#pragma once
// The property panel's one registration function: its object templates, and the panel calls the
// editing operations make through their hooks (value texts, the undo flash, activation on a
// selection). Calling it again changes nothing.
namespace Quorvel::UI {

void RegisterPropsPanel();

} // namespace Quorvel::UI
