#pragma once
// The core folder's one registration entry: its stored classes (the pinned 2D point). Called
// first at start-up by the composition root (and by the test and benchmark mains); calling it
// again changes nothing.
namespace Quorvel {
void RegisterCoreTypes();
}
