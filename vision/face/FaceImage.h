#pragma once
// Image steps of the face pipeline on the processor: crops through a crop matrix and the
// conversion of an image into a model's input tensor. Images are RGB 8-bit with row 0 at
// normalised y 0 (the order in which the GPU samples a target: the bottom of an upright picture).
#include <glm/mat4x4.hpp>
#include <opencv2/core.hpp>

namespace Quorvel::Data::FaceImage {

// The size x size crop whose pixel at crop coordinates (u, v) takes the image's colour at
// xform . (u, v, 0, 1); bilinear, black outside the image.
cv::Mat Crop(const cv::Mat& image, const glm::mat4& xform, int size);

// The whole image resampled to size x size as a float tensor 1 x size x size x 3 (channelsLast) or
// 1 x 3 x size x size, upright (the model's row 0 at the top), values mapped from 0..255 to lo..hi.
cv::Mat ToTensor(const cv::Mat& image, int size, bool channelsLast, float lo, float hi);

} // namespace Quorvel::Data::FaceImage
