#pragma once
// Byte ranges of a file at 64-bit offsets (the frame-cache slots) and the .cube look-up-table
// parser, through the native library.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

struct qv_file;

namespace Quorvel::Native {

// Why a .cube file gives no table.
enum class ECubeRefusal { None = 0, Damaged = 1, OneDimensional = 2, EmptyDomain = 3 };

// What a .cube file says beside its rows: the inputs its table spans and, for a refused file, why.
struct CubeInfo {
    glm::vec3 domainMin{0.0f}, domainMax{1.0f};
    ECubeRefusal refusal = ECubeRefusal::None;
};

class QVFile {
public:
    // A native handle, 0 on failure.
    static qv_file* Init(const std::string& path);
    // Bytes written, negative on failure.
    static std::int64_t Write(qv_file* ctx, std::int64_t offset, const void* data, std::int64_t size);
    // Reads buffer.size() bytes at `offset`; bytes read, negative on failure.
    static std::int64_t Read(qv_file* ctx, std::int64_t offset, std::vector<std::uint8_t>& buffer);
    static void Close(qv_file* ctx);

    // Rows of a .cube file as colours (alpha 1) in file order and the entries per axis; false,
    // with an empty table and size 0, when the file cannot be parsed.
    static bool ParseCubeFile(const std::string& path, std::vector<glm::vec4>& table, int& size,
                              CubeInfo* info = nullptr);
};

} // namespace Quorvel::Native
