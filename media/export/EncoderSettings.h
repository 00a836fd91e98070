#pragma once
// The encoder settings of one export.
#include <string>

namespace Quorvel {
class ProjectConfig;
}

namespace Quorvel::Logic {

struct EncoderSettings {
    int width = 1280;
    int height = 720;
    double fps = 30.0;
    int codec = 0; // 0 H.264, 1 HEVC
    int crf = 16;
    double bitrateMbps = 14.0;
    std::string preset = "veryfast";
    std::string profile = "high";
    int audioRate = 44100;
    int audioChannels = 2;
    int audioBitrate = 256000;
    bool hardware = true; // asked for; software encoding where the platform has none

    // The open project's export settings as the project configuration reads them.
    static EncoderSettings FromConfig(ProjectConfig& config);
};

} // namespace Quorvel::Logic
