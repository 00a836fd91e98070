#pragma once
// The layer tree as the parameter pickers see it (texture pickers bind a layer's picture, path
// pickers store a layer's UID): the open project's layers, their targets and the theme's checker.
namespace Quorvel {

void InstallPickerLayerTree();

} // namespace Quorvel
