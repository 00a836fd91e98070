#pragma once
// The inference runtime on OpenCV's dnn module (ONNX files, CPU back end).
#include "vision/infer/InferenceRuntime.h"

namespace Quorvel::Data {

class CvDnnRuntime : public InferenceRuntime {
public:
    std::string ModelExtension() const override { return ".onnx"; }
    std::unique_ptr<InferenceModel> Load(const std::string& path, std::string& error) override;

    // The first operator of `graph` that this runtime is known to mis-run or refuse; empty when
    // none. OpenCV 4.6 reads a Split with its sizes as an input (operator set 13 and later) as an
    // equal split, which gives wrong tensors instead of an error.
    static std::string UnsupportedOperator(const OnnxGraphInfo& graph);
};

} // namespace Quorvel::Data
