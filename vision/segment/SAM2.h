#pragma once
// The video object segmenter: a few clicked points on one frame become an object mask, which is
// then propagated frame by frame through the video. Five networks of the segment-anything family
// run on the inference runtime; memory holds only the conditioning (last annotated) frame. One
// instance, a scene component "AI_SAM2" created on demand, stepped once per engine frame while it
// propagates. Main thread only.
#include "core/StateProcess.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/Component.h"
#include "vision/infer/InferenceRuntime.h"
#include "vision/segment/SAM2Tensors.h"

#include <glm/vec2.hpp>
#include <opencv2/core.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
class NodeMediaVideo;
} // namespace Quorvel::Logic

namespace Quorvel::Data {

// The prop a segmentation is for (the AI segmentation mask prop).
class ISAM2Client {
public:
    virtual ~ISAM2Client() = default;
    virtual Logic::Node* SegmentedNode() const = 0;
    // One propagated frame (RGB, row 0 at the top, as decoded): the client segments it through
    // SAM2::ProcessFrame and stores the mask.
    virtual void ProcessFrame(const cv::Mat& rgb) = 0;
    // The mask globals of the media-source pass; the name of a temporary target to release after
    // the pass (empty when none).
    virtual std::string SetMaskShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) = 0;
};

class SAM2 : public Engine::Behaviour {
public:
    static constexpr int INPUT_SIZE = 512;
    static constexpr int PIXNUM = (INPUT_SIZE / 16) * (INPUT_SIZE / 16);
    static constexpr const char* FolderName = "SAM2";
    static constexpr const char* ModelNames[6] = {"image_encoder_v1",  "prompt_encoder_v1",   "mask_decoder_v1",
                                                  "memory_encoder_v1", "memory_attention_v1", "mlp_v1"};

    // The segmenter, created and initialised on first use; none when a model file is missing
    // (the model download is offered) or a model cannot be loaded (the reason is logged and kept
    // in LastError()).
    static SAM2* CheckInit();
    static SAM2* Instance();
    static void Destroy();
    // The assets folder holds "SAM2/" with all six model files (the pointer head unused but required).
    static bool IsAppAssetsDownloaded();
    static std::string ModelPath(const std::string& baseName);
    static bool Annotated();
    static const std::string& LastError();

    // Segments one frame (RGB, row 0 at the top) from normalised points (origin top left); the
    // mask is left in PreviewMask. `maskId` < 0 when the prop stores no mask for this time.
    bool AnnotateFrame(const Logic::Node* node, const cv::Mat& rgb, const std::vector<glm::vec2>& positive,
                       const std::vector<glm::vec2>& negative, int maskId);
    void ResetTrackerData(ISAM2Client* client);
    // Propagates from the bound video's current frame time.
    void StartAnalyze(ISAM2Client* client);
    // Segments one propagated frame into PreviewMask and returns its media time.
    bool ProcessFrame(const cv::Mat& rgb, float& time);
    void Stop();
    // A client going away: a run for it stops and the segmenter lets go of it and its layer.
    void Forget(const ISAM2Client* client);
    void ClearMemoryBank();
    bool IsTracking() const;
    float Progress() const;
    int PropagatedFrames() const { return frame_; }

    // The last mask: INPUT_SIZE x INPUT_SIZE 8-bit pixels, row 0 at the top of the frame.
    const std::vector<std::uint8_t>& PreviewMaskBytes() const { return previewBytes_; }
    // The same as an R8 texture (made on first use, uploaded when the mask changed).
    std::shared_ptr<Engine::Texture2D> PreviewMask();

    // The viewport's picture while propagating (project render size; none outside a run).
    const std::shared_ptr<Engine::RenderTexture>& Preview() const { return preview_; }
    // Records the propagated frame with its mask, placed as the layer shows it, into Preview.
    void RenderToViewport();

    void Update() override { state_.Update(); }
    void OnDestroy() override;

private:
    struct FrameMemory {
        bool IsCondFrame = false;
        cv::Mat Feature, PosEnc; // 1 x 64 x 1024
    };
    struct Encoded {
        cv::Mat Fpn0, Fpn1, Fpn2, PosEnc2;
    };

    bool Init();
    bool Encode(const cv::Mat& rgb, Encoded& out);
    bool Prompt(const cv::Mat& coords, const cv::Mat& labels, std::vector<cv::Mat>& out);
    bool Decode(const cv::Mat& embedding, const std::vector<cv::Mat>& prompt, const Encoded& enc, cv::Mat& masks);
    bool EncodeMemory(const cv::Mat& features, const cv::Mat& maskForMemory, bool isCond);
    bool ConditionedFeatures(const Encoded& enc, cv::Mat& pixFeat);
    void SetPreview(const cv::Mat& logits);
    bool Fail(const std::string& what);
    std::string FetchState();
    std::string TrackState();
    static void RefreshViewer(); // the point tool follows the frame
    void ReleasePreview();

    std::unique_ptr<InferenceModel> imageEncoder_, promptEncoder_, maskDecoder_, memoryEncoder_, memoryAttention_;
    cv::RNG rng_{0x5A2};
    cv::Mat inputImage_;
    cv::Mat inputPointCoords_, inputPointLabels_; // the last annotation's prompt
    cv::Mat placeholderCoords_, placeholderLabels_, inputMask_, inputMaskEnabled_, emptyObj_;
    cv::Mat lastNoisy_, lastBinary_; // of the last annotation, for StartAnalyze
    std::optional<FrameMemory> memory_;
    std::vector<std::uint8_t> previewBytes_;
    std::shared_ptr<Engine::Texture2D> previewMask_;
    std::shared_ptr<Engine::RenderTexture> preview_;
    bool previewDirty_ = false;
    const Logic::Node* lastNode_ = nullptr;
    StateProcess state_{true};
    int frame_ = 0;
    float curTime_ = 0.0f, startTime_ = 0.0f;
    std::uint64_t fetchSerial_ = 0;
    Logic::NodeMediaVideo* video_ = nullptr;
    ISAM2Client* data_ = nullptr;
};

} // namespace Quorvel::Data
