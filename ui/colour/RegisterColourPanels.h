#pragma once
// The colour props' panels, registered under the template paths the props name.
namespace Quorvel::UI {

void RegisterColourPanels();

} // namespace Quorvel::UI
