#pragma once
// The render folder's one registration entry: its own layer passes (texture source, 2D
// transform, view, blend, asset effect) enter RenderCommand's factory table. The passes of
// props register through RegisterPropTypes. Called at start-up by the composition root (and by
// the test and benchmark mains); calling it again changes nothing.
namespace Quorvel {
void RegisterRenderPasses();
}
