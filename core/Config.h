#pragma once
// The program-wide configuration: limits, the orientation, the resolution and encoder rules on
// plain values, and the hooks the project's settings reach the screens through. What the open
// project's settings prop says (frame rate, sizes, encoder settings) is model/ProjectConfig.
#include <functional>
#include <string>
#include <vector>

namespace Quorvel {

enum class EOrientation : int { Portrait = 0, Landscape = 1 };

class Config {
public:
    static constexpr int MAX_UNDO_STACK = 15;
    static constexpr float MAX_TIME = 7200.0f;
    static constexpr int LINE_SEGMENTS = 60;
    static constexpr int MAX_POLY_POINTS = 20;
    static constexpr int MAX_COLOR_GRADIENTS = 20;
    static constexpr int MAX_COLOR_CURVE_SEGS = 20;
    static constexpr int MAX_HSL_CURVE_SEGS = 10;
    static constexpr int MAX_PATH_POINTS = 100;
    static constexpr int MAX_CURVE = 8;
    static constexpr int MAX_RES = 4096;
    static constexpr int AudioSampleRate = 44100;
    static constexpr int AudioChannels = 2;

    // What the configuration asks of the subsystems above it (batch exporter, template player,
    // MINI media, time bar, viewport, loading overlay). The program installs each; the stand-in
    // answers as an editor without those panels would.
    struct Host {
        std::function<bool()> IsBatchRetrying;
        std::function<float()> TPDownSampleFactor;
        std::function<int()> MaxTextureSize; // the device's largest texture side
        // MINI mode: the selected layer as a video (w, h, rotation) or a "rain"/"particulate" image.
        struct MiniMedia {
            enum class Kind { None, Video, Image } kind = Kind::None;
            int width = 0, height = 0, rotation = 0;
        };
        std::function<MiniMedia()> MiniSelection;
        std::function<void()> ResetTimeBarForSelection;
        std::function<void()> ActivateTimeBarForRoot;
        std::function<void()> ResetViewport;
        std::function<void()> RebuildSpeedRamps; // every video layer's speed-ramp cache
        // The loading overlay (UILoading): fade in to an opacity, fade out, show a step's progress.
        std::function<void(float alpha)> LoadingFadeIn;
        std::function<void(float duration)> LoadingFadeOut;
        std::function<void(const std::string& title, int cur, int total, float progress)> LoadingProgress;
    };
    static Host& Hooks();

    static Config& Instance();
    // Orientation written by the application object.
    EOrientation Orientation() const { return orientation_; }
    void SetOrientation(EOrientation o) { orientation_ = o; }

    static int GetMaxRes();
    float LINE_WIDTH() const;
    // Project sharing by cloud store: not in the Android universal store, else only for the
    // Chinese interface.
    static bool ShareProjectAvailable();
    // The MINI guide page on the maker's web site for the interface language (the URL map's
    // "mini_guide"), "" when the map has none.
    static std::string URLMINI();
    static const std::vector<std::string>& MatCapMaterials();
    static const std::vector<std::string>& RelectionEnvMaterials();

    // The resolution rule on plain values, for the getters and for tests.
    struct ResRequest {
        int uiState = 0;
        Host::MiniMedia mini;
        bool highres = false;
        float tpDownSample = 1.0f;
        bool batchExporting = false;
        bool batchRetrying = false;
        int previewResolution = 0; // "_preview_resolution"
        int resolutionPreset = 3;  // "_resolution_preset", 3 when missing
        int exportPreset = -1;     // "_export_resolution_preset" in the export state
        float customWidth = 0.0f, customHeight = 0.0f;
        int maxRes = 2048;
    };
    static void ComputeRes(const ResRequest& rq, int& width, int& height);

    // Encoder rules by the option text of "_export_quality_preset".
    static int CRFForQuality(const std::string& quality);
    static float BitrateForQuality(const std::string& quality, float customMbps);
    static int AudioBitRateForIndex(int index);
    static std::string ProfileName(int codec, bool custom, int profileIndex);

private:
    Config() = default;

    EOrientation orientation_ = EOrientation::Landscape;
};

} // namespace Quorvel
