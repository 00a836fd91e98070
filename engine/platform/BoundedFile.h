#pragma once
// A file read from outside input: only a regular file (a FIFO, device or folder is refused without
// blocking in open()), and only one whose size is within a limit, so nothing is allocated from a
// size the file does not have.
#include <cstdint>
#include <string>

namespace Engine {

class BoundedFile {
public:
    BoundedFile() = default;
    ~BoundedFile();
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    // False with the reason ("is not a regular file", "is N bytes, more than the M allowed", ...).
    bool Open(const std::string& path, std::uint64_t maxBytes, std::string* why = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    // Bytes read (short only at the end of the file or on an error).
    std::size_t Read(void* buffer, std::size_t bytes);
    bool Seek(std::uint64_t offset);
    std::uint64_t Tell() const { return pos_; }
    void Close();

    // The whole file into `out`; false with the reason, `out` left empty.
    static bool ReadAll(const std::string& path, std::uint64_t maxBytes, std::string& out, std::string* why = nullptr);

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
};

} // namespace Engine
