#pragma once
// The vision folder's one registration entry: the stored paint and tracking data. Called at
// start-up by the composition root after RegisterModelTypes (and by the test and benchmark
// mains); calling it again changes nothing.
namespace Quorvel {
void RegisterVisionTypes();
}
