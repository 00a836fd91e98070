#pragma once
// The tracker props' pen-tool regions through the vector-graphics view: installs the calls the
// tracking folder asks for (a view bound to a tracker prop, the region drawn for the tracker).
namespace Quorvel::Shapes {

void InstallTrackerRegions();

} // namespace Quorvel::Shapes
