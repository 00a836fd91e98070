#pragma once
// The AI segmentation mask of one object of a video or image layer. The user's points on a frame
// become a mask through the segmenter; on a video the segmenter then propagates it and the prop
// stores one mask per processed frame in its mask cache file, recording which mask belongs to
// which media time. The layer's media-source pass applies the mask through the "_sam2_" globals.
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Texture.h"
#include "model/params/NData.h"
#include "vision/segment/SAM2.h"
#include "vision/segment/SAM2MaskFileProxy.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Native {
class QVAssetVideo;
}

namespace Quorvel::Data {

class DataMaskFile : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataMaskFile)
    DataMaskFile() = default;
    explicit DataMaskFile(float time) : Time(time) {}
    float Time = 0.0f;           // media seconds of the frame
    std::int32_t FileIndex = -1; // the mask's index in the cache file
};

class DataAISAM2 : public NData, public ISAM2Client {
    QV_SERIAL_CLASS(DataAISAM2)
    enum class EState : std::int32_t { None = 0, Annotated = 1, Analyzing = 2, AnalyzeFinished = 3, Saved = 4 };

    DataAISAM2() = default;
    explicit DataAISAM2(Logic::NodeBase* node);
    ~DataAISAM2() override;

    // The canvas tool's points belong to the frame they were clicked on: the prop has the tool
    // drop them when another frame is fetched or the prop leaves its layer (set by the editor).
    static std::function<void(DataAISAM2&)> DropToolPoints;

    EState State = EState::None;
    std::vector<std::shared_ptr<DataMaskFile>> MaskDatas; // sorted by Time
    std::string MaskFileName;

    // The open cache (opened on first use; a name that is not 32 hexadecimal digits is replaced).
    SAM2MaskFileProxy* FileProxy();
    std::shared_ptr<Engine::Texture2D> MaskTex();

    // The user's points on the current frame, normalised with the origin at the top left.
    void Annotate(const std::vector<glm::vec2>& positive, const std::vector<glm::vec2>& negative);
    // The FileIndex of the mask stored within 0.2 frame of `time`, else -1.
    int GetMaskAtTime(float time) const;
    // Stores `record`, replacing one within 1/120 s.
    void CheckAddMask(std::shared_ptr<DataMaskFile> record);
    void SaveImageMask();
    void SaveMask() { State = EState::Saved; }
    // True when the segmenter has begun propagating from the frame shown.
    bool StartAnalyze();
    void StopAnalyze();
    void ClearData();
    void ClearHandlers();
    void Dispose();
    // Binds the mask globals; returns the temporary target to release after the pass, or "".
    std::string SetMaskShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;

    // The current frame of the layer, upright, RGB with row 0 at the top; empty when none.
    cv::Mat CurrentFrame(bool& rotated) const;

    Logic::Node* SegmentedNode() const override;
    void ProcessFrame(const cv::Mat& rgb) override;

    void OnFixRef(Logic::NodeBase* node) override { NData::OnFixRef(node); }
    void OnFetched(float worldTime) override;
    std::string GetEditor() const override { return "Prefab/UI/PropEditor/SAM2Tracker"; }
    void OnAddedOrRemoved(bool added) override;

private:
    void StoreMask(float time, const std::vector<std::uint8_t>& mask);
    bool IsImageLayer() const;
    Native::QVAssetVideo* Video() const;
    void DropPoints();
    std::shared_ptr<SAM2MaskFileProxy> fileProxy_;
    std::shared_ptr<Engine::Texture2D> maskTex_;
};

// Installs the media-source pass's binder for layers that carry the prop.
void InstallSam2MaskBinder();
// Lists each prop's mask cache file among the project's files, so that the cleaner keeps it.
void InstallSam2MaskFiles();

} // namespace Quorvel::Data
