#pragma once
// Finds the faces in an image, follows the chosen one from run to run and delivers its 468
// landmarks in the image's normalised coordinates, smoothed over time. The detector aims the face
// crop only when the tracked face jumped; otherwise this run's landmarks aim the next crop. Runs on
// the processor (models, crops and the per-vertex filters); main thread only.
#include "vision/face/FaceDetector.h"
#include "vision/face/FaceLandmarkDetector.h"
#include "vision/face/FaceRegion.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::Data {

class FacePipeline {
public:
    static constexpr const char* FolderName = "FaceDIY";
    static constexpr const char* face_detector_model_name = "face_detection_256_v1";
    static constexpr const char* face_landmark_model_name = "face_landmarks_detector_v1";
    static constexpr const char* eye_landmark_model_name = "iris_landmark_v1";
    static std::string ModelPath(const char* name);
    static std::string face_detector_model_path() { return ModelPath(face_detector_model_name); }
    static std::string face_landmark_model_path() { return ModelPath(face_landmark_model_name); }
    static std::string eye_landmark_model_path() { return ModelPath(eye_landmark_model_name); }
    // The assets folder holds "FaceDIY/" with all three model files (the iris one even when unused).
    static bool IsAppAssetsDownloaded();
    static const std::array<unsigned, 142>& EyeToFaceLandmark();

    FacePipeline();
    // All three models loaded; else Error() names the one that failed.
    bool Valid() const;
    std::string Error() const;

    // One run on `image` (RGB, row 0 at normalised y 0). `thumbnails`, when given, receives up to
    // its size 256 x 256 crops of the detected faces; `idx` chooses the face.
    void ProcessImage(const cv::Mat& image, std::vector<cv::Mat>* thumbnails, int idx, bool detectEye);
    int Frames = 0;

    // The smoothed vertices (x, y in normalised image coordinates); the first 468 are the face.
    const std::vector<glm::vec4>& RefinedFaceVertexBuffer() const { return filtered_; }
    const std::vector<glm::vec4>& RawFaceVertexBuffer() const { return faceVertices_; }
    glm::vec4 GetFaceVertex(int i) const;
    const FaceDetector& Detector() const { return detector_; }
    const FaceRegion& Face() const { return face_; }
    const cv::Mat& CroppedFaceTexture() const { return faceCrop_; }
    const glm::mat4& FaceCropMatrix() const { return face_.CropMatrix(); }
    const glm::mat4& LeftEyeCropMatrix() const { return leftEye_.CropMatrix(); }
    const glm::mat4& RightEyeCropMatrix() const { return rightEye_.CropMatrix(); }
    int EyeRuns() const { return eyeRuns_; }

    static constexpr float kTimeStep = 1.0f / 30.0f;
    static constexpr float kThreshold = 0.5f;

private:
    FaceDetector detector_;
    FaceLandmarkDetector landmarks_;
    EyeLandmarkDetector leftEyeModel_, rightEyeModel_;
    FaceRegion face_;
    EyeRegion leftEye_{false}, rightEye_{true};
    std::vector<FaceRegion> thumbnailRegions_;
    cv::Mat faceCrop_;
    std::vector<glm::vec4> faceVertices_; // 468, image coordinates
    std::vector<glm::vec4> filtered_;     // 468 values, then their 468 derivative states
    int eyeRuns_ = 0;
};

} // namespace Quorvel::Data
