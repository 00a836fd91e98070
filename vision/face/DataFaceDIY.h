#pragma once
// The face reshape prop of video and image layers: 29 control points (face outline, eyes, nose,
// mouth, brows) moved from their rest place become brush strokes around the matching landmarks in
// a small flow picture, which the layer's media-source pass samples the media through. The face
// pipeline runs on every fetched frame and keeps the 468 smoothed landmarks.
#include "engine/gpu/Texture.h"
#include "model/params/NData.h"
#include "vision/face/FaceFlowMap.h"
#include "vision/face/FacePipeline.h"

#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace Quorvel::Data {

class PVector3;

class DataFaceDIY : public NData {
    QV_SERIAL_CLASS(DataFaceDIY)
    static constexpr int VertexCount = 468;
    static constexpr const char* kMenuPath = "_NewProp/_AI/_FaceDIY";

    DataFaceDIY() = default; // the project reader fills parameters, FaceIndex and DebugView
    explicit DataFaceDIY(Logic::NodeBase* node);
    ~DataFaceDIY() override;

    std::int32_t FaceIndex = 0;
    bool DebugView = false;
    // The last smoothed landmarks (x, y in normalised coordinates of the upright media, y up).
    std::vector<glm::vec4> FaceRefined;
    // The pipeline ran for the last fetched frame.
    bool ValidFace = false;

    // Rebuilds the flow picture from the control points and FaceRefined and uploads it.
    void Deform();
    const FaceFlowMap& FlowPicture() const { return flow_; }
    std::shared_ptr<Engine::Texture2D> FlowMap() const { return flowTex_; }
    // The thumbnails of the detections scoring above 0.5 (at most three).
    std::vector<cv::Mat> Faces() const;
    // The i-th control point of a list ("_face_contour", ...); none when it is not a point.
    PVector3* GetContourPoint(const std::string& listKey, int i) const;
    void ResetFrames(int n);
    // From the layer's normalised coordinates to the viewport's: p x s + (0.5 - s / 2), s the
    // layer's cropped size over the viewport size.
    glm::vec2 Local2ViewPort(glm::vec2 p) const;
    bool InitPipeline();
    FacePipeline* Pipeline() const { return pipeline_.get(); }
    // The landmark a control point follows (landmark 0 for an index outside its list).
    static int Landmark(const std::string& listKey, int i);

    std::pair<std::string, int> GetWarningInfo() const override { return {"", 0}; }
    void OnFixRef(Logic::NodeBase* node) override;
    void OnFetched(float worldTime) override;
    std::string GetEditor() const override { return "Prefab/UI/Mireva/FaceDIY"; }
    void OnAddedOrRemoved(bool added) override;

private:
    // The layer's current media frame, upright, RGB with row 0 at the bottom; empty when none.
    cv::Mat UprightFrame(int& mediaW, int& mediaH) const;
    void MediaSize(int& w, int& h) const;
    void Release();
    std::unique_ptr<FacePipeline> pipeline_;
    FaceFlowMap flow_;
    std::shared_ptr<Engine::Texture2D> flowTex_;
    std::vector<cv::Mat> thumbnails_;
    double lastFrameTime_ = 0.0;
    // Alive while the prop is: a model download finishing later checks it before touching the prop.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Installs the media-source pass's hook for layers that carry the prop.
void InstallFaceReshapeBinder();

} // namespace Quorvel::Data
