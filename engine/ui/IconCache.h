#pragma once
// SVG icons rasterised through librsvg at the pixel size they are shown at, packed into shared
// atlas pages (so icons batch with each other) and cached by path and size. A path without an
// extension is a resource path ("SVG/add" is resources/SVG/add.svg); one ending in ".svg" a file.
#include "engine/ui/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {

class IconCache {
public:
    // The icon at `width` x `height` pixels (kept in aspect, centred), or null when it cannot be
    // read. The result stays valid until Clear.
    static std::shared_ptr<Sprite> Get(const std::string& path, int width, int height);
    // RGBA pixels (rows from the top) of an SVG rasterised at w x h; false when it cannot be read.
    static bool Rasterize(const std::string& svgFile, int w, int h, std::vector<unsigned char>& rgba);
    // The resolved file of a path ("" when none).
    static std::string Resolve(const std::string& path);
    static void Clear();
    static int AtlasPageCount();
};

} // namespace Engine::UI
