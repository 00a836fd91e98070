/*
 * Reads a model's protobuf bytes into a description of its graph without loading the model for
 * inference. A small cursor walks one message at a time; each nested message is cut out as a view
 * and read by a cursor of its own, down to node, tensor and dimension level. Unknown fields are
 * skipped by their wire type, so the code needs to know just the field numbers it uses. A failure
 * at one level does not stop the levels above it, so each level folds its result into a shared
 * flag that is tested once the whole file has been walked.
 */
#include "vision/infer/OnnxGraphInfo.h"

#include "engine/platform/BoundedFile.h"

#include <set>
#include <string_view>

namespace Quorvel::Data {

namespace {

// A forward reader over protobuf wire format; every read is bounds-checked, so a truncated or
// corrupt file ends in `ok` false instead of reading past the buffer.
class Wire {
public:
    // Holds a view, not a copy: the buffer must outlive this reader and the views that Bytes hands
    // out.
    explicit Wire(std::string_view data) : data_(data) {}
    bool More() const { return ok && pos_ < data_.size(); }
    // Once false it stays false. More and Next then report the end, so a loop over Next stops on
    // an error just as it does at the end of the data; callers must test this flag afterwards to
    // tell the two apart.
    bool ok = true;

    // Base-128 integer, lowest seven bits first, with the top bit of each byte saying that another
    // follows. The bytes 0xAC 0x02 give 44 + (2 << 7) = 300. At most ten bytes are taken; a tenth
    // that still asks for more is an error.
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ >= data_.size()) return Fail();
            const auto b = static_cast<std::uint8_t>(data_[pos_++]);
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return Fail();
    }
    // Next field: its number and wire type; false at the end or on an error.
    bool Next(std::uint32_t& field, std::uint32_t& type) {
        if (!More()) return false;
        // The key packs both values: 58 (0x3A) is field 7 (58 >> 3) with wire type 2 (58 & 7).
        const std::uint64_t key = Varint();
        field = static_cast<std::uint32_t>(key >> 3);
        type = static_cast<std::uint32_t>(key & 7);
        return ok;
    }
    // Length-delimited payload: a varint length, then that many bytes. On failure the view is
    // empty and the position stays after the length.
    std::string_view Bytes() {
        const std::uint64_t n = Varint();
        // Compared against what is left rather than as pos_ + n, which could wrap around for a
        // huge length and pass the test.
        if (!ok || n > data_.size() - pos_) {
            Fail();
            return {};
        }
        auto s = data_.substr(pos_, static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return s;
    }
    // Must be called with the type from the last Next, before anything else is read, or the cursor
    // loses its alignment. The group types 3 and 4 are not handled and make the read fail.
    void Skip(std::uint32_t type) {
        switch (type) {
        case 0: Varint(); break;
        case 1: Advance(8); break;
        case 2: Bytes(); break;
        case 5: Advance(4); break;
        default: Fail();
        }
    }

private:
    std::uint64_t Fail() {
        ok = false;
        return 0;
    }
    void Advance(size_t n) {
        if (n > data_.size() - pos_) Fail();
        else pos_ += n;
    }
    // The position never passes the end of the data, so data_.size() - pos_ cannot wrap below
    // zero.
    std::string_view data_;
    size_t pos_ = 0;
};

// TensorShapeProto.Dimension: dim_value 1, dim_param 2.
std::int64_t ReadDim(std::string_view bytes, bool& ok) {
    Wire w(bytes);
    std::uint32_t f, t;
    // Stays -1 when the dimension carries a symbolic name or nothing at all.
    std::int64_t dim = -1;
    while (w.Next(f, t)) {
        if (f == 1 && t == 0) dim = static_cast<std::int64_t>(w.Varint());
        else w.Skip(t);
    }
    ok = ok && w.ok;
    return dim;
}

// ValueInfoProto: name 1, type 2 (TypeProto: tensor_type 1 (elem_type 1, shape 2 (dim 1))).
TensorInfo ReadValueInfo(std::string_view bytes, bool& ok) {
    TensorInfo info;
    Wire w(bytes);
    // One pair serves all the nested loops. An inner loop overwrites it, so no branch may look at
    // f or t again after its inner loop has run.
    std::uint32_t f, t;
    while (w.Next(f, t)) {
        if (f == 1 && t == 2) {
            info.Name = std::string(w.Bytes());
        } else if (f == 2 && t == 2) {
            Wire type(w.Bytes());
            while (type.Next(f, t)) {
                if (f != 1 || t != 2) {
                    type.Skip(t);
                    continue;
                }
                Wire tensor(type.Bytes());
                while (tensor.Next(f, t)) {
                    if (f == 1 && t == 0) {
                        info.ElemType = static_cast<int>(tensor.Varint());
                    } else if (f == 2 && t == 2) {
                        Wire shape(tensor.Bytes());
                        while (shape.Next(f, t)) {
                            if (f == 1 && t == 2) info.Shape.push_back(ReadDim(shape.Bytes(), ok));
                            else shape.Skip(t);
                        }
                        ok = ok && shape.ok;
                    } else {
                        tensor.Skip(t);
                    }
                }
                ok = ok && tensor.ok;
            }
            ok = ok && type.ok;
        } else {
            w.Skip(t);
        }
    }
    ok = ok && w.ok;
    return info;
}

// NodeProto: input 1, output 2, op_type 4.
OnnxNodeInfo ReadNode(std::string_view bytes, bool& ok) {
    OnnxNodeInfo node;
    Wire w(bytes);
    std::uint32_t f, t;
    while (w.Next(f, t)) {
        // ONNX marks an omitted optional input with an empty name. It is kept, so the position in
        // the list is still the operator's input position.
        if (f == 1 && t == 2) node.Inputs.emplace_back(w.Bytes());
        else if (f == 2 && t == 2) node.Outputs.emplace_back(w.Bytes());
        else if (f == 4 && t == 2) node.OpType = std::string(w.Bytes());
        else w.Skip(t);
    }
    ok = ok && w.ok;
    return node;
}

// TensorProto.name is field 8.
std::string ReadInitializerName(std::string_view bytes, bool& ok) {
    Wire w(bytes);
    std::uint32_t f, t;
    std::string name;
    while (w.Next(f, t)) {
        if (f == 8 && t == 2) name = std::string(w.Bytes());
        else w.Skip(t);
    }
    ok = ok && w.ok;
    return name;
}

} // namespace

bool OnnxGraphInfo::Read(const std::string& path, std::string& error) {
    std::string bytes, why;
    if (!Engine::BoundedFile::ReadAll(path, kMaxFileBytes, bytes, &why)) {
        error = "cannot open " + path + ": it " + why;
        return false;
    }
    return ReadBytes(bytes, error);
}

// Starts from an empty description, so an object can be reused. After a failure Nodes and Outputs
// may hold what was read up to then, while Inputs is still empty.
bool OnnxGraphInfo::ReadBytes(const std::string& bytes, std::string& error) {
    *this = {};
    bool ok = true;
    bool hasGraph = false;
    // Inputs wait here because the fields of a message may come in any order: which names are
    // initialisers is known for sure only after the whole graph has been read.
    std::vector<TensorInfo> declared;
    std::set<std::string> initialisers;
    // ModelProto: graph 7, opset_import 8 (OperatorSetIdProto: domain 1, version 2).
    Wire model(bytes);
    std::uint32_t f, t;
    while (model.Next(f, t)) {
        if (f == 7 && t == 2) {
            hasGraph = true;
            // GraphProto: node 1, initializer 5, input 11, output 12.
            Wire graph(model.Bytes());
            while (graph.Next(f, t)) {
                if (f == 1 && t == 2) Nodes.push_back(ReadNode(graph.Bytes(), ok));
                else if (f == 5 && t == 2) initialisers.insert(ReadInitializerName(graph.Bytes(), ok));
                else if (f == 11 && t == 2) declared.push_back(ReadValueInfo(graph.Bytes(), ok));
                else if (f == 12 && t == 2) Outputs.push_back(ReadValueInfo(graph.Bytes(), ok));
                else graph.Skip(t);
            }
            ok = ok && graph.ok;
        } else if (f == 8 && t == 2) {
            Wire opset(model.Bytes());
            std::string domain;
            std::int64_t version = 0;
            while (opset.Next(f, t)) {
                if (f == 1 && t == 2) domain = std::string(opset.Bytes());
                else if (f == 2 && t == 0) version = static_cast<std::int64_t>(opset.Varint());
                else opset.Skip(t);
            }
            ok = ok && opset.ok;
            // Operator sets of other domains are passed over; of several entries for the default
            // domain the last one counts.
            if (domain.empty() || domain == "ai.onnx") Opset = version;
        } else {
            model.Skip(t);
        }
    }
    ok = ok && model.ok;
    if (!ok || !hasGraph) {
        error = "not a readable model file";
        return false;
    }
    // Initialisers may also be listed as graph inputs, but the caller does not feed them. With
    // "image" and "weight" declared and "weight" an initialiser, Inputs holds just "image", and
    // binding by position stays right.
    for (auto& in : declared)
        if (!initialisers.count(in.Name)) Inputs.push_back(std::move(in));
    return true;
}

} // namespace Quorvel::Data
