#pragma once
// The shading the deforming mesh props share (polygon deform, puppet): the layer's picture as
// "_source_puppet" (the image itself for image layers, the current frame turned by the video's
// rotation for video layers, else the layer's target) and the matching material.
#include "engine/gpu/CommandBuffer.h"

#include <memory>

namespace Engine {
class Material;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Mesh::DeformShading {

void SetShader(Logic::Node* layer, const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd);
// "puppet_tex" on media layers, "puppet_rt" on any other.
std::shared_ptr<Engine::Material> Material(Logic::Node* layer);

} // namespace Quorvel::Mesh::DeformShading
