#pragma once
// The picture a media asset hands out while its file is missing or undecodable: the magenta and
// black checker that the media source shader also draws for a broken link.
#include <memory>

namespace Engine {
class Texture2D;
}

namespace Quorvel::Native {

// One texture shared by every broken asset; it lives while some asset holds it.
std::shared_ptr<Engine::Texture2D> BrokenLinkPicture();

} // namespace Quorvel::Native
