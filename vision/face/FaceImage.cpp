/*
 * Prepares pictures for the models: Crop cuts a rotated square out of an image through a matrix,
 * and ToTensor turns a picture into floats in the layout a model wants. Crop keeps the bottom-up
 * row order, and the flip to top-down happens in ToTensor.
 */
#include "vision/face/FaceImage.h"

#include <opencv2/imgproc.hpp>

namespace Quorvel::Data::FaceImage {

cv::Mat Crop(const cv::Mat& image, const glm::mat4& xform, int size) {
    // Crop pixel (i, j) has crop coordinates ((i + 0.5) / size, (j + 0.5) / size); the image point
    // x in 0..1 is pixel x * width - 0.5. Together: one affine map from crop pixels to image pixels.
    const float w = static_cast<float>(image.cols), h = static_cast<float>(image.rows), s = static_cast<float>(size);
    // glm indexes by column first, so xform[1][0] belongs to the x row and xform[3] holds the
    // translation.
    const float a = xform[0][0], b = xform[1][0], tx = xform[3][0];
    const float c = xform[0][1], d = xform[1][1], ty = xform[3][1];
    // With an identity matrix, a 512 wide image and size 256, the x scale is 2 and the offset 0.5:
    // crop pixel 0 reads midway between image pixels 0 and 1.
    cv::Mat m = (cv::Mat_<double>(2, 3) << a * w / s, b * w / s, (a * 0.5f / s + b * 0.5f / s + tx) * w - 0.5f,
                 c * h / s, d * h / s, (c * 0.5f / s + d * 0.5f / s + ty) * h - 0.5f);
    cv::Mat out;
    // The matrix already leads from crop to image; without WARP_INVERSE_MAP OpenCV would invert it
    // first.
    cv::warpAffine(image, out, m, cv::Size(size, size), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar(0, 0, 0));
    return out;
}

cv::Mat ToTensor(const cv::Mat& image, int size, bool channelsLast, float lo, float hi) {
    cv::Mat resized, upright;
    cv::resize(image, resized, cv::Size(size, size), 0, 0, cv::INTER_LINEAR);
    cv::flip(resized, upright, 0);
    const int nhwc[] = {1, size, size, 3}, nchw[] = {1, 3, size, size};
    cv::Mat tensor(4, channelsLast ? nhwc : nchw, CV_32F);
    float* out = tensor.ptr<float>();
    const float scale = (hi - lo) / 255.0f;
    const size_t plane = static_cast<size_t>(size) * size;
    for (int y = 0; y < size; ++y) {
        const auto* row = upright.ptr<std::uint8_t>(y);
        for (int x = 0; x < size; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                const float v = lo + row[x * 3 + ch] * scale;
                // For size 256, the green value at x = 2, y = 1 has p = 258 and lands at 775 with
                // channels last, at 65794 with channels first.
                const size_t p = static_cast<size_t>(y) * size + x;
                if (channelsLast) out[p * 3 + ch] = v;
                else out[ch * plane + p] = v;
            }
    }
    return tensor;
}

} // namespace Quorvel::Data::FaceImage
