#pragma once
// The face detector: one image in, the faces found (merged, strongest first) out. The model's
// input is 1 x S x S x 3 (S its first input's height); its outputs "Identity" and "Identity_2"
// hold the scores and boxes of the 16 x 16 grid of two anchors per cell, "Identity_1" and
// "Identity_3" those of the 8 x 8 grid of six anchors. A box is 16 numbers in input pixels about
// its anchor's centre: centre offset, width, height, then six key points (right eye, left eye,
// nose, mouth, right ear, left ear).
#include "vision/face/FaceDetection.h"
#include "vision/infer/InferenceRuntime.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {

class FaceDetector {
public:
    explicit FaceDetector(const std::string& modelPath);
    bool Valid() const { return model_ != nullptr; }
    const std::string& Error() const { return error_; }
    int InputSize() const { return size_; }

    // Runs on the image (RGB, row 0 at normalised y 0); candidates scoring at least `threshold`.
    bool ProcessImage(const cv::Mat& image, float threshold);
    const std::vector<FaceDetection>& Detections() const { return detections_; }

    // Candidates overlapping by more than this are merged into one, weighted by their scores.
    static constexpr float kMergeIOU = 0.3f;
    static std::vector<FaceDetection> Merge(std::vector<FaceDetection> candidates);

private:
    void Decode(const cv::Mat& scores, const cv::Mat& boxes, int grid, int perCell, float threshold,
                std::vector<FaceDetection>& out) const;
    std::unique_ptr<InferenceModel> model_;
    std::string error_;
    int size_ = 256;
    std::vector<FaceDetection> detections_;
};

} // namespace Quorvel::Data
