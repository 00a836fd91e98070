#pragma once
// The registration entry of props/models: the model views, particle systems and generator
// props (saber stroke, path mirror, twitch, particles), their passes, view templates, new-prop
// menu entries and the hooks the layer tree calls them through. Calling it again changes nothing.
namespace Quorvel {
void RegisterModelViewTypes();
}
