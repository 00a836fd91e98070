/*
 * Runs ONNX models through OpenCV's dnn module on the CPU. Load reads the graph description,
 * refuses operators known not to work, imports the network and pairs both in a model object. That
 * object uses the description to match inputs by position and to choose a default output.
 * Failures, including OpenCV's exceptions, come back as error texts with a null or false result.
 * The process-wide runtime lives in one slot, shared by Main and Install.
 */
#include "vision/infer/CvDnnRuntime.h"

#include <opencv2/dnn.hpp>

#include <filesystem>

namespace Quorvel::Data {

namespace {

std::string ModelName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// The operator OpenCV has no layer for ("Can't create layer "n" of type "Gelu""); empty when the
// import failed for another reason.
std::string MissingOperator(const std::string& message) {
    const std::string key = "of type \"";
    auto p = message.find(key);
    if (p == std::string::npos) return {};
    p += key.size();
    auto e = message.find('"', p);
    return e == std::string::npos ? std::string() : message.substr(p, e - p);
}

// The operator of the node an import failed at ("Node [Resize@ai.onnx]").
std::string FailedNode(const std::string& message) {
    const std::string key = "Node [";
    auto p = message.find(key);
    if (p == std::string::npos) return {};
    p += key.size();
    // Stopping at either sign also handles a node printed without a domain, such as "Node
    // [Resize]".
    auto e = message.find_first_of("@]", p);
    return e == std::string::npos ? std::string() : message.substr(p, e - p);
}

// In ONNX's element types 6 is INT32 and 7 is INT64; both are fed as CV_32S.
bool IsIntegerType(int elemType) { return elemType == 6 || elemType == 7; }

// The network holds its inputs between setInput and forward, so runs on one instance must not
// overlap.
class CvDnnModel : public InferenceModel {
public:
    CvDnnModel(cv::dnn::Net net, OnnxGraphInfo graph, std::string name)
        : net_(std::move(net)), graph_(std::move(graph)), name_(std::move(name)) {}

    const std::vector<TensorInfo>& Inputs() const override { return graph_.Inputs; }
    const std::string& Error() const override { return error_; }

    bool Run(const std::vector<cv::Mat>& inputs, const std::vector<std::string>& names,
             std::vector<cv::Mat>& outputs) override {
        // Results and error of an earlier run are dropped first, so a failure cannot be mistaken
        // for old output.
        outputs.clear();
        error_.clear();
        if (inputs.size() != graph_.Inputs.size()) {
            error_ = name_ + ": " + std::to_string(graph_.Inputs.size()) + " inputs expected, " +
                     std::to_string(inputs.size()) + " given";
            return false;
        }
        // A copy, because an empty request is filled with the graph's first output; the face
        // landmark detector relies on that.
        std::vector<std::string> wanted = names;
        if (wanted.empty()) {
            if (graph_.Outputs.empty()) {
                error_ = name_ + ": the model has no output";
                return false;
            }
            wanted.push_back(graph_.Outputs.front().Name);
        }
        try {
            for (size_t i = 0; i < inputs.size(); ++i) {
                const auto& info = graph_.Inputs[i];
                // This copies the header only. A conversion allocates new data for the local blob,
                // so the caller's tensor keeps its type and values.
                cv::Mat blob = inputs[i];
                // Integer inputs are fed as 32-bit integers, everything else as floats.
                const int depth = IsIntegerType(info.ElemType) ? CV_32S : CV_32F;
                if (blob.depth() != depth) blob.convertTo(blob, depth);
                net_.setInput(blob, info.Name);
            }
            // The importer gives every graph output a layer of its own name.
            for (const auto& n : wanted)
                if (net_.getLayerId(n) < 0) {
                    error_ = name_ + ": no output named \"" + n + "\"";
                    return false;
                }
            std::vector<cv::Mat> blobs;
            net_.forward(blobs, wanted);
            // The blobs may share the network's own memory, which a later forward can overwrite;
            // the clones stay valid for the caller.
            for (auto& blob : blobs) outputs.push_back(blob.clone());
            return true;
        } catch (const std::exception& e) {
            error_ = name_ + ": inference failed: " + e.what();
            // An exception part way through cloning could leave some outputs behind, so the list
            // is emptied again.
            outputs.clear();
            return false;
        }
    }

private:
    cv::dnn::Net net_;
    OnnxGraphInfo graph_;
    std::string name_;
    std::string error_;
};

} // namespace

// From opset 13 on, Split takes its sizes as a second input instead of an attribute. Such a node
// is turned down before the import; a Split with one input passes.
std::string CvDnnRuntime::UnsupportedOperator(const OnnxGraphInfo& graph) {
    for (const auto& node : graph.Nodes)
        if (node.OpType == "Split" && graph.Opset >= 13 && node.Inputs.size() > 1) return "Split";
    return {};
}

std::unique_ptr<InferenceModel> CvDnnRuntime::Load(const std::string& path, std::string& error) {
    const std::string name = ModelName(path);
    OnnxGraphInfo graph;
    std::string why;
    // The graph is read before OpenCV sees the file, since both the operator check and the later
    // input matching need it.
    if (!graph.Read(path, why)) {
        error = "model \"" + name + "\": " + why;
        return nullptr;
    }
    if (auto op = UnsupportedOperator(graph); !op.empty()) {
        error = "model \"" + name + "\" uses the operator " + op + ", which this runtime cannot run";
        return nullptr;
    }
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(path);
        if (net.empty()) {
            error = "model \"" + name + "\" could not be loaded";
            return nullptr;
        }
        // Pinning backend and target keeps inference on OpenCV's own CPU code, whatever the
        // build's defaults are.
        net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        return std::make_unique<CvDnnModel>(std::move(net), std::move(graph), name);
    } catch (const std::exception& e) {
        const std::string msg = e.what();
        // The most specific explanation wins: a missing layer type, then the node the import
        // stopped at, then OpenCV's whole message.
        if (auto op = MissingOperator(msg); !op.empty())
            error = "model \"" + name + "\" uses the operator " + op + ", which this runtime cannot run";
        else if (auto node = FailedNode(msg); !node.empty())
            error = "model \"" + name + "\" could not be loaded: the runtime cannot run its " + node +
                    " operator as the model uses it";
        else error = "model \"" + name + "\" could not be loaded: " + msg;
        return nullptr;
    }
}

namespace {
// A static inside a function is built on first use, so the slot is ready even when a caller runs
// during static initialisation.
std::unique_ptr<InferenceRuntime>& Slot() {
    static std::unique_ptr<InferenceRuntime> runtime;
    return runtime;
}
} // namespace

InferenceRuntime& InferenceRuntime::Main() {
    auto& slot = Slot();
    // The default is created only while the slot is empty, so a runtime installed earlier is kept.
    if (!slot) slot = std::make_unique<CvDnnRuntime>();
    return *slot;
}

// The previous runtime is destroyed here, so references obtained from Main() before this call must
// not be used again. Installing null makes the next Main() create the default.
void InferenceRuntime::Install(std::unique_ptr<InferenceRuntime> runtime) { Slot() = std::move(runtime); }

} // namespace Quorvel::Data
