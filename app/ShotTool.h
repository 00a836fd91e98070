#pragma once
// The --tool option of the --shot verb: the picture is taken with a canvas tool on. The tool is
// named as the property rows name it ("Trans", "Trans3D", "PathEditor" is reached through "Shape",
// "MeshWarp", "PuppetTool", "ColorMonitor", ...): the first layer (the selected one first) with a
// prop that this tool edits is selected, then that prop's row opened as a tap on it would.
#include <string>

namespace App::ShotTool {

// Selects the layer; "" on success, else why it could not.
std::string Activate(const std::string& tool);
// Once the property panel shows the selection (a few frames later): opens the prop's row, as a
// tap on its header does, which switches the tool on.
void OpenRow(const std::string& tool);
// Whether the editor's tool of that name is on.
bool On(const std::string& tool);

} // namespace App::ShotTool
