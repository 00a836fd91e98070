/*
 * Moves data between images and the float tensors around the segmenter. Preprocess builds the
 * encoder input, Transpose and TransposeInverse reorder feature maps, and PostProcess with
 * MaskBytes turns decoder logits into masks. The functions keep no state, and most walk the tensor
 * as one flat float buffer, so their inputs must be continuous CV_32F data.
 */
#include "vision/segment/SAM2Tensors.h"

#include <opencv2/imgproc.hpp>

namespace Quorvel::Data::SAM2Tensors {

cv::Mat Zeros(const std::vector<int>& shape) {
    return cv::Mat(static_cast<int>(shape.size()), shape.data(), CV_32F, cv::Scalar(0.0f));
}

cv::Mat Reshape(const cv::Mat& t, const std::vector<int>& shape) {
    // A continuous input is shared, so writing to the result changes `t` as well; only a
    // non-continuous one is copied first.
    cv::Mat c = t.isContinuous() ? t : t.clone();
    return c.reshape(1, static_cast<int>(shape.size()), shape.data());
}

void Preprocess(const cv::Mat& rgb, int size, cv::Mat& tensor) {
    static constexpr float kMean[3] = {0.485f, 0.456f, 0.406f};
    static constexpr float kStd[3] = {0.229f, 0.224f, 0.225f};
    cv::Mat resized;
    cv::resize(rgb, resized, cv::Size(size, size), 0, 0, cv::INTER_LINEAR);
    // A tensor of the right size is reused, so Mats sharing its buffer see the new values too.
    if (tensor.dims != 4 || tensor.size[2] != size) tensor = Zeros({1, 3, size, size});
    float* out = tensor.ptr<float>();
    const size_t plane = static_cast<size_t>(size) * size;
    for (int y = 0; y < size; ++y) {
        const auto* row = resized.ptr<std::uint8_t>(y);
        // Interleaved pixels become three planes: with size 4, green of x = 1, y = 2 lands at 16 +
        // 8 + 1 = 25. A red byte of 255 becomes (1 - 0.485) / 0.229, about 2.25.
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < 3; ++c)
                out[c * plane + static_cast<size_t>(y) * size + x] = (row[x * 3 + c] / 255.0f - kMean[c]) / kStd[c];
    }
}

cv::Mat Transpose(const cv::Mat& t) {
    const int c = t.size[1];
    // Everything behind the channel axis is flattened, so 1 x 256 x 64 x 64 also works and gives n
    // = 4096. The first dimension must be 1.
    const int n = static_cast<int>(t.total() / static_cast<size_t>(c));
    cv::Mat out = Zeros({n, 1, c});
    const float* in = t.ptr<float>();
    float* o = out.ptr<float>();
    for (int ci = 0; ci < c; ++ci)
        for (int i = 0; i < n; ++i) o[static_cast<size_t>(i) * c + ci] = in[static_cast<size_t>(ci) * n + i];
    return out;
}

cv::Mat TransposeInverse(const cv::Mat& t, int side) {
    const int n = t.size[0], c = t.size[2];
    cv::Mat out = Zeros({1, c, side, side});
    const float* in = t.ptr<float>();
    float* o = out.ptr<float>();
    // Channels are n elements apart in the output, so `n` has to equal side * side for the planes
    // to line up.
    for (int i = 0; i < n && i < side * side; ++i)
        for (int ci = 0; ci < c; ++ci) o[static_cast<size_t>(ci) * n + i] = in[static_cast<size_t>(i) * c + ci];
    return out;
}

PostProcessed PostProcess(const cv::Mat& masks, int size) {
    PostProcessed p;
    const int h = masks.size[2], w = masks.size[3];
    // Only a header over channel 0 of `masks`, without a copy; LowRes is cloned from it so that it
    // outlives the decoder's buffer.
    cv::Mat first(h, w, CV_32F, const_cast<float*>(masks.ptr<float>()));
    p.LowRes = Reshape(first.clone(), {1, 1, h, w});
    cv::Mat big;
    cv::resize(first, big, cv::Size(size, size), 0, 0, cv::INTER_LINEAR);
    cv::Mat binary = cv::Mat(big.size(), CV_32F, cv::Scalar(-10.0f));
    // The comparison is strict, so a logit of exactly 0 stays at -10.
    binary.setTo(10.0f, big > 0.0f);
    p.Logits = Reshape(big, {1, 1, size, size});
    p.Binary = Reshape(binary, {1, 1, size, size});
    return p;
}

std::vector<std::uint8_t> MaskBytes(const cv::Mat& logits) {
    const int size = logits.size[logits.dims - 1];
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size) * size);
    const float* in = logits.ptr<float>();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const float v = std::clamp(in[i], 0.0f, 1.0f);
        // Halves round to even in the default rounding mode: 0.5 gives 127.5 and is stored as 128.
        bytes[i] = static_cast<std::uint8_t>(std::nearbyint(v * 255.0f));
    }
    return bytes;
}

cv::Mat FeatureNoise(const cv::Mat& features, cv::RNG& rng) {
    cv::Mat noise(features.dims, features.size.p, CV_32F);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 0.02);
    // The limit is two standard deviations, which cuts off rare large values.
    cv::Mat clamped = cv::max(cv::min(noise, 0.04), -0.04);
    cv::Mat out = features + clamped;
    return out;
}

} // namespace Quorvel::Data::SAM2Tensors
