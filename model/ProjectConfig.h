#pragma once
// The open project's configuration: frame rate, render sizes and encoder settings read by key from
// its settings prop, the reaction to a project-setting change (resolution reset, the re-decoding of
// the project's audio), and the frame rate cached for the editor screens. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
class NodeGroup;
} // namespace Quorvel::Logic
namespace Quorvel::Data {
class DataProjectSetting;
}
namespace Quorvel::Native {
class QVAssetAudio;
}

namespace Quorvel {

class ProjectConfig {
public:
    static ProjectConfig& Instance();

    float FPS();
    int ResWidth();
    int ResHeight();
    void GetRes(int& width, int& height, bool highres);
    int PreviewRenderMode() const;
    int CRF() const;
    float VideoBitrate() const;
    std::string CompressionPreset() const;
    std::string Profile() const;
    int Codec() const;
    int AudioBitRate() const;
    bool AppednTemplate() const;
    std::int64_t TotalSamples() const;

    // Value-changed callback of every project-setting parameter.
    void OnProjectSettingChanged(const std::string& name, int changeType);
    // Installs that callback on every parameter of the root's project setting (a new or a
    // loaded project).
    static void WatchProjectSettings(Logic::NodeGroup& root);
    void UpdateResolution(bool cleanPrefetch);
    void ReSampleAudios();
    // One step of the re-decoding pass per frame (the application object calls it).
    void UpdateResampling();
    bool IsResampling() const { return resampling_; }
    // The audio assets with decoded samples of every media layer under `node`, children first.
    static void RetrieveAllAudios(Logic::Node& node, std::vector<std::shared_ptr<Native::QVAssetAudio>>& result);

    float FPSCahced = -1.0f;

private:
    ProjectConfig() = default;
    std::shared_ptr<Data::DataProjectSetting> Settings() const;

    bool resampling_ = false;
    int curResamplingIndex_ = 0;
    int lastResamplingIndex_ = -1;
    std::vector<std::shared_ptr<Native::QVAssetAudio>> resamplingAudios_;
};

} // namespace Quorvel
