/*
 * Finds faces in an image by running a detection model and merging its overlapping answers.
 * ProcessImage drives the work: it converts the image, runs the model, has Decode collect
 * candidates from a fine and a coarse grid into one list, and passes that list to Merge. Old
 * detections are cleared first, so a failed run leaves none, with the model's message in error_.
 */
#include "vision/face/FaceDetector.h"

#include "vision/face/BoundingBox.h"
#include "vision/face/FaceImage.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

FaceDetector::FaceDetector(const std::string& modelPath) {
    model_ = InferenceRuntime::Main().Load(modelPath, error_);
    if (!model_) return;
    const auto shape = model_->FirstInputShape();
    // Dimension 1 is taken as the side of a square input. A shape of another rank, or a side that
    // is not positive, leaves size_ as it was.
    if (shape.size() == 4 && shape[1] > 0) size_ = static_cast<int>(shape[1]);
}

void FaceDetector::Decode(const cv::Mat& scores, const cv::Mat& boxes, int grid, int perCell, float threshold,
                          std::vector<FaceDetection>& out) const {
    const int count = grid * grid * perCell;
    // Outputs smaller than the grid needs are skipped whole, as the loop reads through raw
    // pointers without further checks.
    if (static_cast<int>(scores.total()) < count || static_cast<int>(boxes.total()) < count * 16) return;
    const float* s = scores.ptr<float>();
    const float* b = boxes.ptr<float>();
    const float S = static_cast<float>(size_);
    for (int i = 0; i < count; ++i) {
        const float score = 1.0f / (1.0f + std::exp(-std::clamp(s[i], -100.0f, 100.0f)));
        // Written as a negated test so that a NaN score is dropped as well.
        if (!(score >= threshold)) continue;
        const int cell = i / perCell;
        // Anchors sit at cell centres: on a grid of 8 with 2 per cell, i = 19 is cell 9, column 1
        // and row 1, so ax and ay are both 1.5 / 8 = 0.1875.
        const float ax = (static_cast<float>(cell % grid) + 0.5f) / static_cast<float>(grid);
        const float ay = (static_cast<float>(cell / grid) + 0.5f) / static_cast<float>(grid);
        const float* r = b + static_cast<size_t>(i) * 16;
        // Model pixels run down from the top; normalised image y runs up.
        auto point = [&](int k) { return glm::vec2(ax + r[k] / S, 1.0f - (ay + r[k + 1] / S)); };
        FaceDetection d;
        d.center = point(0);
        // The size is a plain length, so it gets neither the anchor offset nor the y flip of the
        // points.
        d.extent = {r[2] / S, r[3] / S};
        d.rightEye = point(4);
        d.leftEye = point(6);
        d.nose = point(8);
        d.mouth = point(10);
        d.rightEar = point(12);
        d.leftEar = point(14);
        d.score = score;
        out.push_back(d);
    }
}

// Takes the best-scoring unused candidate as lead, gathers those that overlap it enough and
// averages them weighted by score. Centres 0.50 and 0.55 with scores 0.9 and 0.6 give (0.45 +
// 0.33) / 1.5 = 0.52. Overlap is measured against the lead alone, so a group does not grow through
// its members.
std::vector<FaceDetection> FaceDetector::Merge(std::vector<FaceDetection> candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const FaceDetection& a, const FaceDetection& b) { return a.score > b.score; });
    std::vector<FaceDetection> merged;
    std::vector<bool> used(candidates.size(), false);
    for (size_t i = 0; i < candidates.size() && static_cast<int>(merged.size()) < FaceDetection::Max; ++i) {
        if (used[i]) continue;
        const BoundingBox lead(candidates[i]);
        FaceDetection sum{};
        float weight = 0.0f;
        for (size_t j = i; j < candidates.size(); ++j) {
            if (used[j] || BoundingBox::CalculateIOU(lead, BoundingBox(candidates[j])) <= kMergeIOU) continue;
            used[j] = true;
            const auto& c = candidates[j];
            const float w = c.score;
            sum.center += c.center * w;
            sum.extent += c.extent * w;
            sum.leftEye += c.leftEye * w;
            sum.rightEye += c.rightEye * w;
            sum.nose += c.nose * w;
            sum.mouth += c.mouth * w;
            sum.leftEar += c.leftEar * w;
            sum.rightEar += c.rightEar * w;
            weight += w;
        }
        // Starts from the lead, so the merged face keeps the lead's score and not an average.
        FaceDetection d = candidates[i];
        // The weight can stay 0: a lead whose box has no area has an overlap of 0 even with
        // itself. It is then kept as it is, without dividing by 0.
        if (weight > 0.0f) {
            const float k = 1.0f / weight;
            d.center = sum.center * k;
            d.extent = sum.extent * k;
            d.leftEye = sum.leftEye * k;
            d.rightEye = sum.rightEye * k;
            d.nose = sum.nose * k;
            d.mouth = sum.mouth * k;
            d.leftEar = sum.leftEar * k;
            d.rightEar = sum.rightEar * k;
        }
        merged.push_back(d);
    }
    return merged;
}

bool FaceDetector::ProcessImage(const cv::Mat& image, float threshold) {
    detections_.clear();
    if (!model_) return false;
    const cv::Mat input = FaceImage::ToTensor(image, size_, true, -1.0f, 1.0f);
    std::vector<cv::Mat> o;
    if (!model_->Run({input}, {"Identity", "Identity_1", "Identity_2", "Identity_3"}, o)) {
        error_ = model_->Error();
        return false;
    }
    std::vector<FaceDetection> candidates;
    // Scores in output 0 belong to boxes in output 2, and 1 to 3. For an input side of 128 the
    // grids are 8 and 4, giving 128 and 96 anchors.
    Decode(o[0], o[2], size_ / 16, 2, threshold, candidates);
    Decode(o[1], o[3], size_ / 32, 6, threshold, candidates);
    detections_ = Merge(std::move(candidates));
    return true;
}

} // namespace Quorvel::Data
