#pragma once
// The QR code of a shared project: its key as text at error-correction level H, drawn black on
// white at a given size, with the 64 x 64 logo copied over the centre square; and the reading
// of a code back from a picture.
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel::Account {

class ShareQR {
public:
    static constexpr int QR_SIZE = 300;
    static constexpr int LOGO_SIZE = 64;
    static constexpr int LogoStart = 118; // rows and columns 118 to 181

    // RGBA pixels, rows from the top; empty when the text cannot be encoded at this size.
    static std::vector<unsigned char> Encode(const std::string& text, int width, int height);
    // The logo's pixels (LOGO_SIZE x LOGO_SIZE RGBA, rows from the top), drawn in code.
    static const std::vector<unsigned char>& Logo();
    // Writes `rgbaTopDown` as a PNG file.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgbaTopDown);
    // A picture with more pixels is not decoded at all; a phone's 50-megapixel photo still is.
    static constexpr std::uint64_t MaxPicturePixels = 52'000'000;
    // The text of the first QR code in a picture file (PNG, JPEG, ...); "" when none is read,
    // with the reason in `why`.
    static std::string DecodeFile(const std::string& path, std::string* why = nullptr);
    static std::string Decode(const unsigned char* rgba, int width, int height);
    // The error-correction level the last successful Decode read ("L", "M", "Q" or "H").
    static std::string LastLevel();
};

} // namespace Quorvel::Account
