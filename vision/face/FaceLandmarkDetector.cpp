/*
 * Runs a landmark model on a crop and turns its pixel triples into normalised vertices. The two
 * ProcessImage methods choose tensor layout and outputs, and the shared Run does the rest.
 */
#include "vision/face/FaceLandmarkDetector.h"

#include "vision/face/FaceImage.h"

namespace Quorvel::Data {

// The array has its full length from the start, so reading a vertex by index is valid before the
// first run.
LandmarkModel::LandmarkModel(const std::string& modelPath, int imageSize, int vertexCount)
    : imageSize_(imageSize), vertexCount_(vertexCount), vertices_(static_cast<size_t>(vertexCount), glm::vec4(0.0f)) {
    model_ = InferenceRuntime::Main().Load(modelPath, error_);
}

bool LandmarkModel::Run(const cv::Mat& tensor, const std::vector<std::string>& outputs) {
    if (!model_) return false;
    std::vector<cv::Mat> o;
    if (!model_->Run({tensor}, outputs, o)) {
        error_ = model_->Error();
        return false;
    }
    // Points gather in a local list and replace vertices_ only when complete; a failed run leaves
    // the previous vertices in place.
    std::vector<glm::vec4> v;
    const float s = static_cast<float>(imageSize_);
    for (const auto& t : o) {
        const float* p = t.ptr<float>();
        // At size 256 the pixel triple (64, 64, 32) becomes (0.25, 0.75, 0.125, 1).
        for (size_t i = 0; i + 2 < t.total() && static_cast<int>(v.size()) < vertexCount_; i += 3)
            v.emplace_back(p[i] / s, 1.0f - p[i + 1] / s, p[i + 2] / s, 1.0f);
    }
    if (static_cast<int>(v.size()) < vertexCount_) {
        error_ = "the landmark model gave " + std::to_string(v.size()) + " of " + std::to_string(vertexCount_) +
                 " points";
        return false;
    }
    vertices_ = std::move(v);
    return true;
}

bool FaceLandmarkDetector::ProcessImage(const cv::Mat& crop) {
    return Run(FaceImage::ToTensor(crop, ImageSize, true, 0.0f, 1.0f), {});
}

bool EyeLandmarkDetector::ProcessImage(const cv::Mat& crop) {
    // The order of the names fixes the vertex order: iris points at 0 to 4, contour points from 5
    // on.
    return Run(FaceImage::ToTensor(crop, ImageSize, false, 0.0f, 1.0f),
               {"output_iris", "output_eyes_contours_and_brows"});
}

} // namespace Quorvel::Data
