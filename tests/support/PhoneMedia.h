#pragma once
// Media the way phones and cameras write them, made by ffmpeg below the test's scratch folder, and
// ffmpeg's own reading of them (its upright frame of a turned clip) to hold the program's pictures
// against.
#include "support/ScratchDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace QvTest {

// ffmpeg with `args` writing `out` (below the scratch folder); the file, or "" when it failed.
inline std::string PhoneFfmpeg(const std::string& args, const std::string& relative) {
    const std::string out = ScratchFile(relative).string();
    const std::string cmd = "ffmpeg -nostdin -y -loglevel error " + args + " '" + out + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && std::filesystem::exists(out) ? out : std::string();
}

// A landscape clip of four coloured quarters (red top left, green top right, blue bottom left,
// white bottom right; 64 x 48, 1 s at 10 fps) stored as a phone held upright stores it: the
// picture as the sensor saw it, and a display matrix of a quarter turn (ffmpeg's "rotate" tag of
// 90 or 270 degrees) saying how it is to be shown.
inline std::string QuarteredPhoneClip(int degrees) {
    const std::string quarters = "color=c=red:s=64x48:r=10:d=1,"
                                 "drawbox=x=32:y=0:w=32:h=24:color=lime:t=fill,"
                                 "drawbox=x=0:y=24:w=32:h=24:color=blue:t=fill,"
                                 "drawbox=x=32:y=24:w=32:h=24:color=white:t=fill";
    const std::string sensor = PhoneFfmpeg("-f lavfi -i '" + quarters + "' -c:v libx264 -pix_fmt yuv420p",
                                           "phone/quarters.mp4");
    if (sensor.empty()) return "";
    return PhoneFfmpeg("-i '" + sensor + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees),
                       "phone/quarters-" + std::to_string(degrees) + ".mp4");
}

// The scene of the quartered pictures as the eye sees it: portrait, 48 x 64, red and green over
// blue and white.
inline std::string QuarteredScene() {
    return "color=c=red:s=48x64:d=1,drawbox=x=24:y=0:w=24:h=32:color=lime:t=fill,"
           "drawbox=x=0:y=32:w=24:h=32:color=blue:t=fill,drawbox=x=24:y=32:w=24:h=32:color=white:t=fill";
}

// `jpeg` with an APP1 segment right after its start marker holding EXIF IFD0 with the one tag
// Orientation, as a camera writes it (big-endian TIFF).
inline std::string WithExifOrientation(const std::string& jpeg, int orientation) {
    std::string tiff = "MM";
    const auto u16 = [&](unsigned v) {
        tiff += static_cast<char>((v >> 8) & 0xFF);
        tiff += static_cast<char>(v & 0xFF);
    };
    const auto u32 = [&](unsigned v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    };
    u16(42); // the TIFF header, IFD0 at 8
    u32(8);
    u16(1); // one entry: Orientation, SHORT, one value, padded to four bytes
    u16(0x0112);
    u16(3);
    u32(1);
    u16(static_cast<unsigned>(orientation));
    u16(0);
    u32(0); // no next IFD
    const size_t length = 2 + 6 + tiff.size();
    std::string app1 = "\xFF\xE1";
    app1 += static_cast<char>(length >> 8);
    app1 += static_cast<char>(length & 0xFF);
    app1 += std::string("Exif\0\0", 6);
    app1 += tiff;
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

// A JPEG of the quartered scene as a camera held one way stores it: the picture as the sensor saw
// it, and the EXIF `orientation` (1 to 8) that turns it back; "" when ffmpeg fails.
inline std::string QuarteredCameraPhoto(int orientation) {
    // The turn (or mirror) the sensor's picture holds, which the orientation undoes.
    static const char* const stored[9] = {"",
                                          "null",
                                          "hflip",
                                          "hflip,vflip",
                                          "vflip",
                                          "transpose=cclock_flip",
                                          "transpose=cclock",
                                          "transpose=clock_flip",
                                          "transpose=clock"};
    if (orientation < 1 || orientation > 8) return "";
    const std::string plain = PhoneFfmpeg("-f lavfi -i '" + QuarteredScene() + "' -frames:v 1 -vf " +
                                              stored[orientation] + " -q:v 2",
                                          "camera/plain.jpg");
    if (plain.empty()) return "";
    std::ifstream in(plain, std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string photo = ScratchFile("camera/photo-" + std::to_string(orientation) + ".jpg").string();
    std::ofstream(photo, std::ios::binary) << WithExifOrientation(jpeg, orientation);
    return photo;
}

// An RGB24 picture, top row first.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<int, 3> At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // The colours at the centres of the four quarters: top left, top right, bottom left, bottom right.
    std::array<std::array<int, 3>, 4> Quarters() const {
        return {At(width / 4, height / 4), At(3 * width / 4, height / 4), At(width / 4, 3 * height / 4),
                At(3 * width / 4, 3 * height / 4)};
    }
};

// The frame at `seconds` of `file` as ffmpeg shows it (turned upright by its display matrix),
// scaled to `width` x `height`; empty when ffmpeg fails.
inline RgbPicture FfmpegFrame(const std::string& file, double seconds, int width, int height) {
    const std::string raw = ScratchFile("phone/frame.rgb").string();
    RgbPicture p;
    if (PhoneFfmpeg("-ss " + std::to_string(seconds) + " -i '" + file + "' -frames:v 1 -vf scale=" +
                        std::to_string(width) + ":" + std::to_string(height) + " -f rawvideo -pix_fmt rgb24",
                    "phone/frame.rgb")
            .empty())
        return p;
    std::ifstream in(raw, std::ios::binary);
    p.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (p.rgb.size() != static_cast<size_t>(width) * height * 3) p.rgb.clear();
    else p.width = width, p.height = height;
    return p;
}

// An RGBA8 read-back (rows bottom first, as GL reads them) as an RGB24 picture, top row first.
inline RgbPicture FromReadBack(const std::vector<std::uint8_t>& rgba, int width, int height) {
    RgbPicture p{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                p.rgb[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + c];
    return p;
}

// Each quarter shows the reference's colour: the same channels lit (above half the brightest one),
// so that shading by a light or a matcap does not count, a turned or mirrored picture does.
inline ::testing::AssertionResult SameQuarters(const RgbPicture& got, const RgbPicture& want) {
    if (got.rgb.empty() || want.rgb.empty()) return ::testing::AssertionFailure() << "no picture";
    static const char* const names[] = {"top left", "top right", "bottom left", "bottom right"};
    const auto lit = [](const std::array<int, 3>& c) {
        const int peak = std::max({c[0], c[1], c[2], 24});
        return std::array<bool, 3>{2 * c[0] > peak, 2 * c[1] > peak, 2 * c[2] > peak};
    };
    const auto g = got.Quarters(), w = want.Quarters();
    for (int q = 0; q < 4; ++q)
        if (lit(g[q]) != lit(w[q]))
            return ::testing::AssertionFailure()
                   << names[q] << ": got (" << g[q][0] << ", " << g[q][1] << ", " << g[q][2] << "), ffmpeg shows ("
                   << w[q][0] << ", " << w[q][1] << ", " << w[q][2] << ")";
    return ::testing::AssertionSuccess();
}

} // namespace QvTest
