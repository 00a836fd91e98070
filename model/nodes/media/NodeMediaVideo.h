#pragma once
// A video layer: the decoder of its file, the request logic that positions the decoder for the
// frame at hand (decoding forward for short steps, seeking otherwise), the mapping of the layer's
// time to the media time through a time remap or a speed ramp, and the settings that decide how
// frames between two decoded frames are made, with the optical-flow numbers derived from them.
#include "media/QVOF.h"
#include "model/nodes/media/NodeMedia.h"

#include <limits>

namespace Quorvel::Native {
class QVAssetVideo;
}
namespace Quorvel::Data {
class DataTexSource;
}

namespace Quorvel::Logic {

enum class EOpticalFlowUsage : int { FrameMix = 0, MotionBlur = 1 };
enum class EOpticalFlowMBDirection : int { Backward = 0, Forward = 1 };
enum class ESwitch : int { Off = 0, On = 1 };

class NodeMediaVideo : public NodeMedia {
    QV_SERIAL_CLASS(NodeMediaVideo)
public:
    enum class ETimeInterpolation : int { FrameSampling = 0, FrameBlending = 1, OpticalFlow = 2 };
    static constexpr float kNoPlayTime = std::numeric_limits<float>::max();

    NodeMediaVideo();
    NodeMediaVideo(std::shared_ptr<Native::QVAssetVideo> video, std::shared_ptr<Native::QVAssetAudio> audio);
    ~NodeMediaVideo() override;

    // Second construction step (Node::New): the kind's own props after the transform.
    void OnConstructed() override;

    // ---- stored, in file order ----
    EOpticalFlowUsage OFUsage = EOpticalFlowUsage::FrameMix;
    ESwitch OFPreview = ESwitch::Off;
    ESwitch OFRemoveDuplicate = ESwitch::Off;
    ESwitch OFGPU = ESwitch::Off;
    ESwitch OFHD = ESwitch::Off;
    ESwitch OFDeGhost = ESwitch::Off;
    ESwitch OFDenoise = ESwitch::Off;
    EOpticalFlowMBDirection OFMBDirection = EOpticalFlowMBDirection::Backward;
    float OFLength = 0.3f;
    float OFDispersion = 0.0f;
    float OFMotionSensitivity = 0.84f;
    float OFSmooth = 0.0f;
    ETimeInterpolation TimeInterp = ETimeInterpolation::FrameSampling;
    std::shared_ptr<Native::QVAssetVideo> AssetVideo;
    // The render source of the layer's picture; not in Props.
    std::shared_ptr<Data::DataTexSource> TexSource;
    // Thumbnail decoder; not stored.
    std::shared_ptr<Native::QVAssetVideo> AssetPreview;
    // The (stretched) local time last asked of the decoder; kNoPlayTime: none, the next request seeks.
    float lastPlayTime_ = kNoPlayTime;

    // ---- node operations ----
    bool OnFixRef(std::string* error = nullptr) override;
    void ResetRT(bool highres) override;
    std::vector<PropPtr> GetRenderProperties(bool includeTransform) override;
    void Release() override;
    void Fetch(float wtime) override;
    bool IsLoading() override;
    bool RefreshNativeTex(float time) override;
    bool TimeInterpolation(float time) override;
    void ResetTimeLineData() override;
    std::string GetAssetPath() const override;
    void SetAssetPath(const std::string& path) override;
    glm::vec2 SourceSize() const override;

    // The media time (seconds) for a local time: the first time remap, else the speed ramp,
    // else the time over the stretch.
    float MapbackTime(float time);
    // The stretched media time the fetch asks of the decoder at local time `time`.
    float FetchMediaTime(float time);
    // Cancels the decoder's background task without waiting (playback start).
    void ShutDownFetching();
    // Thumbnails for the MINI strip and the media-replace list.
    bool InitPreviewData(int count, const Native::QVAssetVideo* refVideo, const std::string& path);
    void RetrievePreviewFrames(int count, float start, float end, std::function<void()> callback);

    // ---- derived in-between settings ----
    bool InEstimate() const;
    bool InPreview() const;
    bool DoOFPreview() const { return OFPreview == ESwitch::On; }
    bool DoFrameMixInMB() const;
    bool IsGPUAccelerated() const;
    bool RemoveDuplicate() const;
    // Optical-flow in-betweens are made now: OpticalFlow mode while exporting, in MINI mode or
    // with the preview switch on.
    bool DoOpticalFlow() const;

    float GetOpticalFlowPyramidRatio() const { return 0.5f; }
    int GetOpticalFlowGPULevels() const;
    float GetOpticalFlowRatio() const;
    void GetOpticalFlowRes(int& w, int& h) const;
    float GetOFSmoothness() const { return 0.15f; }
    float GetOFAlpha() const;
    int GetMinWidth() const;
    int GetOutterIterCount() const;
    int GetCgIterCount() const;
    Native::OFParams GetOFParams() const;

protected:
    void ReleasePastEnd() override;

private:
    // Hands the layer's interpolation mode and time mapping to the decoder asset.
    void BindAsset();
};

} // namespace Quorvel::Logic
