/*
 * Allocates shader storage buffers in the current GL context and moves bytes in and out of them.
 * Create zeroes the data and gives Append and Counter types a second, 4-byte buffer for their
 * count. Read-backs and CopyCount issue a full memory barrier first, so they see what earlier
 * kernels wrote. The GL names belong to the context generation recorded at creation, which the
 * destructor compares before it deletes.
 */
#include "engine/gpu/ComputeBuffer.h"

#include "engine/gpu/GfxContext.h"
#include "engine/log/Log.h"

#include <cstring>

namespace Engine {

std::shared_ptr<ComputeBuffer> ComputeBuffer::Create(int count, int stride, ComputeBufferType type) {
    // The stride must be a multiple of 4: 3 elements of 16 bytes make a 48-byte buffer, while a
    // stride of 6 is refused.
    if (count <= 0 || stride <= 0 || stride % 4 != 0 || !GfxContext::Current()) {
        Log::Error("ComputeBuffer: invalid size (count " + std::to_string(count) + ", stride " +
                   std::to_string(stride) + ")");
        return nullptr;
    }
    std::shared_ptr<ComputeBuffer> b(new ComputeBuffer());
    b->count_ = count;
    b->stride_ = stride;
    b->type_ = type;
    b->generation_ = GfxContext::Generation();
    glGenBuffers(1, &b->ssbo_);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, b->ssbo_);
    // glBufferData with a null pointer would leave the contents undefined, so zeros are uploaded.
    std::vector<std::uint8_t> zeros(b->ByteSize(), 0);
    glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(b->ByteSize()), zeros.data(), GL_DYNAMIC_COPY);
    if (type == ComputeBufferType::Append || type == ComputeBufferType::Counter) {
        glGenBuffers(1, &b->counter_);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, b->counter_);
        const std::uint32_t zero = 0;
        glBufferData(GL_SHADER_STORAGE_BUFFER, 4, &zero, GL_DYNAMIC_COPY);
    }
    return b;
}

ComputeBuffer::~ComputeBuffer() {
    // Names from an earlier generation may denote other objects in the present context, and
    // deleting them would destroy those.
    if (generation_ != GfxContext::Generation() || !GfxContext::Current()) return;
    if (ssbo_) glDeleteBuffers(1, &ssbo_);
    if (counter_) glDeleteBuffers(1, &counter_);
}

bool ComputeBuffer::SetData(const void* data, size_t bytes, size_t offset) {
    // The range may end exactly at the buffer's end: in 48 bytes, 16 bytes at offset 32 fit, at
    // offset 36 they do not.
    if (!ssbo_ || !data || offset + bytes > ByteSize()) {
        Log::Error("ComputeBuffer.SetData: the data does not fit the buffer");
        return false;
    }
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, ssbo_);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    return true;
}

static bool MapRead(GLuint buffer, void* out, size_t bytes, size_t offset) {
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    // GLES has no glGetBufferSubData: mapping works on both.
    void* p = glMapBufferRange(GL_SHADER_STORAGE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                               GL_MAP_READ_BIT);
    // A failed mapping leaves `out` untouched.
    if (!p) return false;
    std::memcpy(out, p, bytes);
    glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
    return true;
}

bool ComputeBuffer::GetData(void* out, size_t bytes, size_t offset) const {
    if (!ssbo_ || !out || offset + bytes > ByteSize()) {
        Log::Error("ComputeBuffer.GetData: the range is outside the buffer");
        return false;
    }
    // Mapping a range of length zero is a GL error, so an empty read succeeds before reaching
    // MapRead.
    if (bytes == 0) return true;
    return MapRead(ssbo_, out, bytes, offset);
}

void ComputeBuffer::SetCounterValue(std::uint32_t value) {
    if (!counter_) return;
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, counter_);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, 4, &value);
}

std::uint32_t ComputeBuffer::GetCounterValue() const {
    // Zero is also the answer when there is no counter or the mapping fails.
    std::uint32_t v = 0;
    if (counter_) MapRead(counter_, &v, 4, 0);
    return v;
}

void ComputeBuffer::CopyCount(const ComputeBuffer& src, ComputeBuffer& dst, size_t dstOffsetBytes) {
    if (!src.counter_ || dstOffsetBytes + 4 > dst.ByteSize()) {
        Log::Error("ComputeBuffer.CopyCount: the source has no counter or the destination is too small");
        return;
    }
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    // The copy targets leave the GL_SHADER_STORAGE_BUFFER binding as it was.
    glBindBuffer(GL_COPY_READ_BUFFER, src.counter_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, dst.ssbo_);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, static_cast<GLintptr>(dstOffsetBytes), 4);
}

} // namespace Engine
