#pragma once
// The program's registration, in layer order: each folder's one entry (RegisterCoreTypes,
// RegisterModelTypes, RegisterMediaTypes, RegisterVisionTypes, RegisterRenderPasses,
// RegisterPropTypes), then the services one subsystem installs for another. main() calls it
// before the first frame, and so do the test and benchmark mains; calling it again changes
// nothing.
namespace Quorvel {
void RegisterAll();
// The services one subsystem answers for another: frame rate and project size for the
// parameter model, the render size for the render manager, the project folder for the log,
// the pass kind of a rendering prop. Part of RegisterAll; idempotent.
void InstallServices();
} // namespace Quorvel
