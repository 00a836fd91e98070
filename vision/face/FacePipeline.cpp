/*
 * Turns one image into smoothed face landmarks, carrying the tracked crops and filter states from
 * run to run. The detector picks a face, the face region supplies the crop, and the landmark
 * model's points go back to image coordinates through the same crop matrix. Optional eye models
 * then refine the points around the eyes. The region moves on at the very end, because the earlier
 * steps need the matrix the crop was made with.
 */
#include "vision/face/FacePipeline.h"

#include "core/Env.h"
#include "vision/face/FaceImage.h"

#include <filesystem>

namespace Quorvel::Data {

namespace fs = std::filesystem;

namespace {
// The smoothing of every landmark: the face-box filter's rule with these constants.
constexpr float kVertexBeta = 30.0f;
// At rest with a 1/30 s step this gives a blend factor of about 0.24 per run; a derivative of
// length 1 raises the cutoff to 31.5 and the factor to about 0.87, so fast motion lags less.
constexpr float kVertexMinCutoff = 1.5f;
} // namespace

std::string FacePipeline::ModelPath(const char* name) {
    return (fs::path(Env::AppAssetsDir()) / FolderName / (name + InferenceRuntime::Main().ModelExtension())).string();
}

bool FacePipeline::IsAppAssetsDownloaded() {
    // With an error code the file checks answer false on failure instead of throwing.
    std::error_code ec;
    if (!fs::is_directory(fs::path(Env::AppAssetsDir()) / FolderName, ec)) return false;
    for (const char* name : {face_detector_model_name, face_landmark_model_name, eye_landmark_model_name})
        if (!fs::is_regular_file(ModelPath(name), ec)) return false;
    return true;
}

// Entry k is the face vertex that eye-contour point k % 71 replaces: 0 to 70 belong to the left
// eye, 71 to 141 to the right, whose half starts at 263.
const std::array<unsigned, 142>& FacePipeline::EyeToFaceLandmark() {
    static const std::array<unsigned, 142> table = {
        33,  7,   163, 144, 145, 153, 154, 155, 133, 246, 161, 160, 159, 158, 157, 173, 130, 25,  110, 24,  23,
        22,  26,  112, 243, 247, 30,  29,  27,  28,  56,  190, 226, 31,  228, 229, 230, 231, 232, 233, 244, 113,
        225, 224, 223, 222, 221, 189, 35,  124, 46,  53,  52,  65,  143, 111, 117, 118, 119, 120, 121, 128, 245,
        156, 70,  63,  105, 66,  107, 55,  193, 263, 249, 390, 373, 374, 380, 381, 382, 362, 466, 388, 387, 386,
        385, 384, 398, 359, 255, 339, 254, 253, 252, 256, 341, 463, 467, 260, 259, 257, 258, 286, 414, 446, 261,
        448, 449, 450, 451, 452, 453, 464, 342, 445, 444, 443, 442, 441, 413, 265, 353, 276, 283, 282, 295, 372,
        340, 346, 347, 348, 349, 350, 357, 465, 383, 300, 293, 334, 296, 336, 285, 417};
    return table;
}

// The eye model is loaded twice so that each eye keeps its own vertices. filtered_ has 936
// entries: 468 values, then 468 derivatives.
FacePipeline::FacePipeline()
    : detector_(face_detector_model_path()), landmarks_(face_landmark_model_path()),
      leftEyeModel_(eye_landmark_model_path()), rightEyeModel_(eye_landmark_model_path()),
      faceVertices_(FaceLandmarkDetector::VertexCount, glm::vec4(0.0f)),
      filtered_(2 * FaceLandmarkDetector::VertexCount, glm::vec4(0.0f)) {}

bool FacePipeline::Valid() const {
    return detector_.Valid() && landmarks_.Valid() && leftEyeModel_.Valid() && rightEyeModel_.Valid();
}

std::string FacePipeline::Error() const {
    if (!detector_.Valid()) return detector_.Error();
    if (!landmarks_.Valid()) return landmarks_.Error();
    if (!leftEyeModel_.Valid()) return leftEyeModel_.Error();
    return {};
}

// Gives the landmark model's own point, in crop coordinates and unsmoothed; an index out of range
// gives the zero vector.
glm::vec4 FacePipeline::GetFaceVertex(int i) const {
    const auto& v = landmarks_.VertexArray();
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : glm::vec4(0.0f);
}

void FacePipeline::ProcessImage(const cv::Mat& image, std::vector<cv::Mat>* thumbnails, int idx, bool detectEye) {
    // The destructor counts the run on each way out, including the early returns.
    struct CountRun {
        int& frames;
        ~CountRun() { ++frames; }
    } count{Frames};
    if (!Valid() || image.empty() || !detector_.ProcessImage(image, kThreshold)) return;
    const auto& detections = detector_.Detections();
    if (detections.empty()) return;
    if (idx < 0 || idx >= static_cast<int>(detections.size())) idx = 0;

    if (thumbnails) {
        // Each thumbnail slot keeps its own region between calls, so its crop stays still while
        // detections overlap it. Slots beyond the number of detections are left as the caller
        // passed them.
        if (thumbnailRegions_.size() < thumbnails->size()) thumbnailRegions_.resize(thumbnails->size());
        for (size_t i = 0; i < thumbnails->size() && i < detections.size(); ++i) {
            thumbnailRegions_[i].TryUpdateWithDetection(detections[i]);
            (*thumbnails)[i] = FaceImage::Crop(image, thumbnailRegions_[i].CropMatrix(),
                                               FaceLandmarkDetector::ImageSize);
        }
    }
    const FaceDetection& chosen = detections[static_cast<size_t>(idx)];
    if (chosen.score < kThreshold) return;

    // This has to come before the crop: it re-aims the region if the face jumped, and otherwise
    // leaves the aim of the last Step.
    face_.TryUpdateWithDetection(chosen);
    faceCrop_ = FaceImage::Crop(image, face_.CropMatrix(), FaceLandmarkDetector::ImageSize);
    // Returning here keeps the previous run's vertices and filter states, and the region does not
    // step.
    if (!landmarks_.ProcessImage(faceCrop_)) return;
    const auto& raw = landmarks_.VertexArray();
    auto mapped = [&](int i) { return glm::vec2(face_.Transform(raw[static_cast<size_t>(i)])); };

    const bool eyes = detectEye;
    if (eyes) {
        // The eye crops are built from the eye corners just found in the face, so they depend on
        // this run's landmarks and the face's rotation.
        leftEye_.Update(mapped(33), mapped(133), face_.RotationMatrix());
        rightEye_.Update(mapped(362), mapped(263), face_.RotationMatrix());
        leftEyeModel_.ProcessImage(FaceImage::Crop(image, leftEye_.CropMatrix(), EyeLandmarkDetector::ImageSize));
        rightEyeModel_.ProcessImage(FaceImage::Crop(image, rightEye_.CropMatrix(), EyeLandmarkDetector::ImageSize));
        ++eyeRuns_;
    }

    // The landmarks into image coordinates, and their box.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < faceVertices_.size(); ++i) {
        faceVertices_[i] = face_.CropMatrix() * raw[i];
        lo = glm::min(lo, glm::vec2(faceVertices_[i]));
        hi = glm::max(hi, glm::vec2(faceVertices_[i]));
    }
    // The box was measured before this replacement, so switching the eye models on or off does not
    // change how the face crop is tracked.
    if (eyes) {
        const auto& table = EyeToFaceLandmark();
        for (size_t k = 0; k < table.size(); ++k) {
            const bool left = k < 71;
            const auto& model = left ? leftEyeModel_ : rightEyeModel_;
            const glm::mat4& m = left ? leftEye_.CropMatrix() : rightEye_.CropMatrix();
            // The offset 5 skips the iris points. For k = 72 the right model's vertex 6 replaces
            // face vertex 249.
            faceVertices_[table[k]] = m * model.VertexArray()[5 + k % 71];
        }
    }

    // Every vertex through its own filter; the state carries over to the next run.
    const size_t n = faceVertices_.size();
    for (size_t i = 0; i < n; ++i) {
        // The filter is rebuilt from its stored value and derivative for each vertex. States start
        // at zero, so the first runs move in from the origin.
        Float4Filter f(kVertexBeta, kVertexMinCutoff, filtered_[i]);
        f.D = filtered_[n + i];
        f = f.Next(faceVertices_[i], kTimeStep);
        filtered_[i] = f.X;
        filtered_[n + i] = f.D;
    }

    // Both points need the matrix this run's crop was made with, so the vector is taken before
    // Step rebuilds it. Afterwards FaceCropMatrix() describes the next crop, not faceCrop_.
    const glm::vec2 up = glm::vec2(face_.CropMatrix() * raw[168]) - glm::vec2(face_.CropMatrix() * raw[13]);
    face_.Step(BoundingBox(lo.x, lo.y, hi.x, hi.y), up, kTimeStep);
}

} // namespace Quorvel::Data
