#pragma once
// The two landmark models of the face pipeline. Vertices are (x, y, z, 1) in crop coordinates
// (normalised, y up like the image); the models' pixels run down from the top.
#include "vision/infer/InferenceRuntime.h"

#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {

class LandmarkModel {
public:
    bool Valid() const { return model_ != nullptr; }
    const std::string& Error() const { return error_; }
    const std::vector<glm::vec4>& VertexArray() const { return vertices_; }

protected:
    LandmarkModel(const std::string& modelPath, int imageSize, int vertexCount);
    // Runs on `tensor` and appends the (x, y, z) triples of `outputs` as vertices.
    bool Run(const cv::Mat& tensor, const std::vector<std::string>& outputs);
    std::unique_ptr<InferenceModel> model_;
    std::string error_;
    int imageSize_;
    int vertexCount_;
    std::vector<glm::vec4> vertices_;
};

// Face Mesh: 468 points of one face from a 256 x 256 crop (channels last, values 0..1).
class FaceLandmarkDetector : public LandmarkModel {
public:
    static constexpr int ImageSize = 256;
    static constexpr int VertexCount = 468;
    explicit FaceLandmarkDetector(const std::string& modelPath) : LandmarkModel(modelPath, ImageSize, VertexCount) {}
    bool ProcessImage(const cv::Mat& crop);
};

// Iris: the iris centre and four iris points, then 71 eye-contour points, from a 64 x 64 crop
// (channels first, values 0..1).
class EyeLandmarkDetector : public LandmarkModel {
public:
    static constexpr int ImageSize = 64;
    static constexpr int IrisVertexCount = 5;
    static constexpr int ContourVertexCount = 71;
    static constexpr int VertexCount = 76;
    explicit EyeLandmarkDetector(const std::string& modelPath) : LandmarkModel(modelPath, ImageSize, VertexCount) {}
    bool ProcessImage(const cv::Mat& crop);
    glm::vec4 IrisCenter() const { return vertices_[0]; }
    glm::vec4 EyelidCorner(int k) const { return vertices_[k == 0 ? 5 : 13]; }
    glm::vec4 LowerEyelidMiddle() const { return (vertices_[8] + vertices_[9]) * 0.5f; }
    glm::vec4 UpperEyelidMiddle() const { return (vertices_[17] + vertices_[18]) * 0.5f; }
};

} // namespace Quorvel::Data
