#pragma once
// The segmenter's small tensor steps done in plain code: image pre-processing, the two
// feature-map transposes, the mask post-processing and the feature noise. Tensors are
// N-dimensional float cv::Mat.
#include <opencv2/core.hpp>

#include <vector>

namespace Quorvel::Data::SAM2Tensors {

// A float tensor of `shape`, zero-filled.
cv::Mat Zeros(const std::vector<int>& shape);
// The same data viewed with another shape (no copy; element counts must match).
cv::Mat Reshape(const cv::Mat& t, const std::vector<int>& shape);

// An RGB 8-bit image (row 0 at the top) as the 1 x 3 x size x size encoder input: resized
// bilinearly, scaled to 0..1 and normalised by the ImageNet mean and deviation the encoder family
// is trained with.
void Preprocess(const cv::Mat& rgb, int size, cv::Mat& tensor);
// 1 x C x N -> N x 1 x C.
cv::Mat Transpose(const cv::Mat& t);
// N x 1 x C -> 1 x C x side x side.
cv::Mat TransposeInverse(const cv::Mat& t, int side);

struct PostProcessed {
    cv::Mat LowRes; // "output_0": channel 0 of the logits, 1 x 1 x 128 x 128
    cv::Mat Logits; // "output_1": that channel resized bilinearly to 1 x 1 x size x size
    cv::Mat Binary; // "output_2": +10 where Logits > 0, else -10
};
// The decoder's 1 x 4 x h x w mask logits, first channel kept (split 1 + 3).
PostProcessed PostProcess(const cv::Mat& masks, int size);
// Logits clamped to 0..1 as 8-bit pixels (the stored mask), size x size, row 0 at the top.
std::vector<std::uint8_t> MaskBytes(const cv::Mat& logits);
// `features` + clamp(n, -0.04, 0.04) with n ~ N(0, 0.02) per element.
cv::Mat FeatureNoise(const cv::Mat& features, cv::RNG& rng);

} // namespace Quorvel::Data::SAM2Tensors
