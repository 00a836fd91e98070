#pragma once
// A decoded still image: its RGBA pixels (row 0 = top, readable by the CPU, e.g. for QR decoding)
// and their texture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gpu/Texture.h"
#include "media/QVAsset.h"

namespace Quorvel::Native {

class QVAssetImage : public QVAsset {
public:
    QVAssetImage() = default;
    ~QVAssetImage() override { Dispose(); }

    // The picture as loaded: upright as a photo's EXIF orientation says, and at most the GPU's
    // texture limit on its longer side (a larger picture is scaled down, keeping its aspect).
    int Width = 0;
    int Height = 0;
    // The image as a readable RGBA texture (CPU copy in RawData, rows as in the file: row 0 =
    // top); none when nothing is loaded.
    std::shared_ptr<Engine::Texture2D> Texture;

    // False (logged, LinkBroken) when the file is missing or is no readable image.
    bool Init(const std::string& path) override;
    void Dispose() override;
    std::shared_ptr<Engine::Texture> GetTexture() override { return Texture; }
    std::shared_ptr<Engine::Texture2D> GetRawTexture() { return Texture; }
    // Width x Height x 4 bytes; empty when nothing is loaded.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // "Format: <ext>|Image: <w>*<h>"; "" when the file is missing.
    std::string DumpInfo() const override;

private:
    std::vector<std::uint8_t> pixels_;
};

} // namespace Quorvel::Native
