#define ZX_USE_UTF8 1
#include "account/store/ShareQR.h"

#include "engine/resources/Resources.h"
#include "engine/ui/PngFile.h"

#include <BitMatrix.h>
#include <MultiFormatWriter.h>
#include <ReadBarcode.h>

#include <cmath>
#include <mutex>

namespace Quorvel::Account {
namespace {

// Pictures of a code are photos or screenshots; anything far larger is not one.
constexpr long long kMaxPictureBytes = 64ll << 20;

std::mutex gLevelMutex;
std::string gLastLevel;

std::vector<unsigned char> drawLogo() {
    const int n = ShareQR::LOGO_SIZE;
    std::vector<unsigned char> px(static_cast<size_t>(n) * n * 4);
    const float c = (n - 1) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * n + x) * 4];
            // A white tile with a blue ring: the app's mark, clear of the code's modules.
            const float d = std::hypot(x - c, y - c);
            const bool ring = d > n * 0.22f && d < n * 0.38f;
            const bool tail = x > n * 0.55f && y > n * 0.55f && std::abs((x - c) - (y - c)) < n * 0.07f &&
                              d < n * 0.47f;
            const bool border = x < 3 || y < 3 || x >= n - 3 || y >= n - 3;
            const bool blue = ring || tail || border;
            p[0] = blue ? 0x1E : 0xFF;
            p[1] = blue ? 0x88 : 0xFF;
            p[2] = blue ? 0xE5 : 0xFF;
            p[3] = 0xFF;
        }
    return px;
}

} // namespace

const std::vector<unsigned char>& ShareQR::Logo() {
    static const std::vector<unsigned char> logo = drawLogo();
    return logo;
}

std::vector<unsigned char> ShareQR::Encode(const std::string& text, int width, int height) {
    std::vector<unsigned char> px;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEccLevel(8); // the highest step: level H
        writer.setMargin(4);   // the standard quiet zone, so a photo or screenshot of the panel reads
        const ZXing::BitMatrix m = writer.encode(text, width, height);
        if (m.width() != width || m.height() != height) return px;
        px.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &px[(static_cast<size_t>(y) * width + x) * 4];
                const unsigned char v = m.get(x, y) ? 0 : 255;
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
    } catch (...) {
        px.clear();
        return px;
    }
    // The logo over the centre square, row by row in the code's own pixel order.
    if (width >= LogoStart + LOGO_SIZE && height >= LogoStart + LOGO_SIZE) {
        const auto& logo = Logo();
        for (int y = 0; y < LOGO_SIZE; ++y)
            std::copy_n(&logo[static_cast<size_t>(y) * LOGO_SIZE * 4], LOGO_SIZE * 4,
                        &px[(static_cast<size_t>(LogoStart + y) * width + LogoStart) * 4]);
    }
    return px;
}

bool ShareQR::WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgbaTopDown) {
    // The PNG writer takes rows from the bottom, as GL reads them back.
    std::vector<unsigned char> bottomUp(rgbaTopDown.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rgbaTopDown[static_cast<size_t>(y) * stride], stride,
                    &bottomUp[static_cast<size_t>(height - 1 - y) * stride]);
    return Engine::UI::WritePngFile(path, width, height, bottomUp);
}

std::string ShareQR::Decode(const unsigned char* rgba, int width, int height) {
    try {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        const ZXing::Result r = ZXing::ReadBarcode(ZXing::ImageView(rgba, width, height, ZXing::ImageFormat::RGBX),
                                                   hints);
        if (!r.isValid()) return "";
        std::lock_guard lock(gLevelMutex);
        gLastLevel = r.ecLevel();
        return r.text();
    } catch (...) {
        return "";
    }
}

std::string ShareQR::DecodeFile(const std::string& path, std::string* why) {
    // The header first: a photo's worth of pixels at most, whatever the file claims.
    const auto picture = Engine::Resources::ReadPicture(path, kMaxPictureBytes, MaxPicturePixels, why);
    if (!picture) return "";
    const std::string text = Decode(picture->pixels.data(), picture->width, picture->height);
    if (text.empty() && why) *why = "no QR code in the picture";
    return text;
}

std::string ShareQR::LastLevel() {
    std::lock_guard lock(gLevelMutex);
    return gLastLevel;
}

} // namespace Quorvel::Account
