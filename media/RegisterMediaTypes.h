#pragma once
// The media folder's one registration entry: its stored props (audio, audio filter, audio
// spectrum). Called at start-up by the composition root after RegisterModelTypes (and by the test
// and benchmark mains); calling it again changes nothing.
namespace Quorvel {
void RegisterMediaTypes();
}
