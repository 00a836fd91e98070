#pragma once
// The props folder's one registration entry: each prop kind's stored classes, its render pass,
// its view template and its new-prop menu entry. Adding a prop kind is its own files plus its
// lines here. Called at start-up by the composition root after RegisterModelTypes and
// RegisterRenderPasses (and by the test and benchmark mains); calling it again changes nothing.
namespace Quorvel {
void RegisterPropTypes();
}
