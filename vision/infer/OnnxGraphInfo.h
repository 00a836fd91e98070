#pragma once
// What a model file declares about its graph, read straight from the ONNX protobuf: the graph's
// inputs in order (without the initialisers), their element types and shapes, the outputs, the
// operators used and the default operator-set version. The OpenCV runtime has no query for input
// names or shapes, and inputs are bound by position, so this is read beside it.
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel::Data {

struct TensorInfo {
    std::string Name;
    int ElemType = 0;                // ONNX TensorProto.DataType: 1 float, 6 int32, 7 int64, ...
    std::vector<std::int64_t> Shape; // -1 for a symbolic or missing dimension
};

struct OnnxNodeInfo {
    std::string OpType;
    std::vector<std::string> Inputs;
    std::vector<std::string> Outputs;
};

struct OnnxGraphInfo {
    std::vector<TensorInfo> Inputs;
    std::vector<TensorInfo> Outputs;
    std::vector<OnnxNodeInfo> Nodes;
    std::int64_t Opset = 0; // of the default domain

    // Largest model file read (the largest shipped model is a few hundred MiB).
    static constexpr std::uint64_t kMaxFileBytes = 1ull << 30;

    // Reads `path`; false with `error` set when the file is missing, not a regular file, larger
    // than kMaxFileBytes or not a readable model.
    bool Read(const std::string& path, std::string& error);
    bool ReadBytes(const std::string& bytes, std::string& error);
};

} // namespace Quorvel::Data
