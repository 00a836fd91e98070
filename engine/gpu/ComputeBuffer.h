#pragma once
// GPU buffers for compute kernels (and vertex stages): shader storage buffers with std430 layout.
// An append or counter buffer carries a separate one-uint counter buffer, which a kernel sees as the
// storage block named "<block>_Counter" next to the buffer's own block.
#include "engine/gpu/GL.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

enum class ComputeBufferType { Structured, Append, Counter, Raw };

class ComputeBuffer {
public:
    // count elements of `stride` bytes; null on a zero size or without a context.
    static std::shared_ptr<ComputeBuffer> Create(int count, int stride,
                                                 ComputeBufferType type = ComputeBufferType::Structured);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    int Count() const { return count_; }
    int Stride() const { return stride_; }
    ComputeBufferType Type() const { return type_; }
    size_t ByteSize() const { return static_cast<size_t>(count_) * stride_; }
    bool HasCounter() const { return counter_ != 0; }

    // Writes `bytes` at `offset`; false when it does not fit.
    bool SetData(const void* data, size_t bytes, size_t offset = 0);
    template <typename T>
    bool SetData(const std::vector<T>& v) {
        return SetData(v.data(), v.size() * sizeof(T));
    }
    // Synchronous read-back (waits for every kernel before it).
    bool GetData(void* out, size_t bytes, size_t offset = 0) const;
    template <typename T>
    std::vector<T> GetData() const {
        std::vector<T> v(ByteSize() / sizeof(T));
        if (!GetData(v.data(), v.size() * sizeof(T))) v.clear();
        return v;
    }

    void SetCounterValue(std::uint32_t value);
    std::uint32_t GetCounterValue() const;
    // Copies src's counter into dst at dstOffsetBytes (as one uint).
    static void CopyCount(const ComputeBuffer& src, ComputeBuffer& dst, size_t dstOffsetBytes);

    GLuint GLName() const { return ssbo_; }
    GLuint GLCounterName() const { return counter_; }

private:
    ComputeBuffer() = default;
    int count_ = 0, stride_ = 0;
    ComputeBufferType type_ = ComputeBufferType::Structured;
    GLuint ssbo_ = 0, counter_ = 0;
    unsigned generation_ = 0;
};

} // namespace Engine
