// qv_file_*: positioned reads and writes on one file descriptor (frame-cache slots).
#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

struct qv_file {
    int fd = -1;
    bool writable = false;
};

using Quorvel::Native::LogLine;

extern "C" qv_file* qv_file_open(const char* path) {
    if (!path || !*path) {
        LogLine(AV_LOG_ERROR, "file: no file name given");
        return nullptr;
    }
    bool writable = true;
    int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        writable = false;
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        LogLine(AV_LOG_ERROR, "file: cannot open \"%s\": %s", path, std::strerror(errno));
        return nullptr;
    }
    return new qv_file{fd, writable};
}

extern "C" int64_t qv_file_write(qv_file* f, int64_t offset, const void* data, int64_t size) {
    if (!f || offset < 0 || size < 0 || (!data && size > 0)) return -1;
    if (!f->writable) {
        LogLine(AV_LOG_ERROR, "file: write to a file opened read-only");
        return -1;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    int64_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(f->fd, p + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            LogLine(AV_LOG_ERROR, "file: write of %lld bytes at %lld failed: %s", static_cast<long long>(size),
                    static_cast<long long>(offset), std::strerror(errno));
            return -1;
        }
        done += n;
    }
    return done;
}

extern "C" int64_t qv_file_read(qv_file* f, int64_t offset, void* buffer, int64_t len) {
    if (!f || offset < 0 || len < 0 || (!buffer && len > 0)) return -1;
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < len) {
        ssize_t n = ::pread(f->fd, p + done, static_cast<size_t>(len - done), offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            LogLine(AV_LOG_ERROR, "file: read of %lld bytes at %lld failed: %s", static_cast<long long>(len),
                    static_cast<long long>(offset), std::strerror(errno));
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

extern "C" void qv_file_close(qv_file* f) {
    if (!f) return;
    ::close(f->fd);
    delete f;
}
