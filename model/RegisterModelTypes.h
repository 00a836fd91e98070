#pragma once
// The model's one registration entry: every stored class of model/ (parameters, props, layer
// kinds, time effects) enters the serializer's registry, so a project file can name any of them.
// Called once at start-up by the composition root (and by the test and benchmark mains) before
// any thread serializes; calling it again changes nothing.
namespace Quorvel {
void RegisterModelTypes();
}
