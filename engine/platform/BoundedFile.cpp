/*
 * Reads a regular file through a descriptor whose size is taken once, at open. Open stores
 * descriptor, size and position only after its checks pass; Read and Seek then stay within that
 * size, and Close resets all three. ReadAll runs the whole sequence on a local object, whose
 * destructor closes the descriptor.
 */
#include "engine/platform/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

BoundedFile::~BoundedFile() { Close(); }

bool BoundedFile::Open(const std::string& path, std::uint64_t maxBytes, std::string* why) {
    Close();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    // Asked of the descriptor, not the path, so the answer holds for the file opened even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (why) *why = "is not a regular file";
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes) {
        ::close(fd);
        if (why) *why = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    size_ = size;
    pos_ = 0;
    return true;
}

std::size_t BoundedFile::Read(void* buffer, std::size_t bytes) {
    if (fd_ < 0) return 0;
    // Never past the size checked at open, even if the file grows meanwhile.
    if (pos_ >= size_) return 0;
    // With size 10 and position 8, a request for 5 becomes 2; the check above keeps the
    // subtraction from wrapping.
    if (bytes > size_ - pos_) bytes = static_cast<std::size_t>(size_ - pos_);
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, bytes - done, static_cast<off_t>(pos_));
        if (n < 0 && errno == EINTR) continue;
        // Zero here means the file shrank after opening; the caller gets the short count.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
        pos_ += static_cast<std::uint64_t>(n);
    }
    return done;
}

bool BoundedFile::Seek(std::uint64_t offset) {
    // An offset equal to the size is accepted, and the next Read returns 0.
    if (fd_ < 0 || offset > size_) return false;
    pos_ = offset;
    return true;
}

void BoundedFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = pos_ = 0;
}

bool BoundedFile::ReadAll(const std::string& path, std::uint64_t maxBytes, std::string& out, std::string* why) {
    out.clear();
    BoundedFile file;
    if (!file.Open(path, maxBytes, why)) return false;
    out.resize(static_cast<std::size_t>(file.Size()));
    if (file.Read(out.data(), out.size()) != out.size()) {
        out.clear();
        if (why) *why = "could not be read to its end";
        return false;
    }
    return true;
}

} // namespace Engine
