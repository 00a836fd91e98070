#pragma once
// The on-device inference runtime: models loaded from files and run on the CPU. Tensors are
// N-dimensional cv::Mat (float, or CV_32S for integer inputs). Inputs bind by position, outputs
// are read by name. `Main()` is the OpenCV dnn runtime unless another one was installed.
#include "vision/infer/OnnxGraphInfo.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {

class InferenceModel {
public:
    virtual ~InferenceModel() = default;
    // The graph's inputs in order (names, element types, declared shapes).
    virtual const std::vector<TensorInfo>& Inputs() const = 0;
    // The shape of the first input (empty when the model has none).
    std::vector<std::int64_t> FirstInputShape() const {
        return Inputs().empty() ? std::vector<std::int64_t>{} : Inputs().front().Shape;
    }
    // Runs on `inputs` (one per graph input, in order) and fills `outputs` with the tensors named
    // by `names` (empty: the graph's first output). False with Error() set on a failure.
    virtual bool Run(const std::vector<cv::Mat>& inputs, const std::vector<std::string>& names,
                     std::vector<cv::Mat>& outputs) = 0;
    virtual const std::string& Error() const = 0;
};

class InferenceRuntime {
public:
    virtual ~InferenceRuntime() = default;
    static InferenceRuntime& Main();
    // Replaces the runtime (none: back to the OpenCV one).
    static void Install(std::unique_ptr<InferenceRuntime> runtime);

    // The extension of this runtime's model files, with its dot.
    virtual std::string ModelExtension() const = 0;
    // Loads a model; none with `error` set (naming the model, and the operator the runtime
    // cannot run when that is the cause) on failure.
    virtual std::unique_ptr<InferenceModel> Load(const std::string& path, std::string& error) = 0;
};

} // namespace Quorvel::Data
