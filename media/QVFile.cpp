#include "media/QVFile.h"

#include "engine/log/Log.h"
#include "media/native/QVNative.h"

namespace Quorvel::Native {

qv_file* QVFile::Init(const std::string& path) { return qv_file_open(path.c_str()); }

std::int64_t QVFile::Write(qv_file* ctx, std::int64_t offset, const void* data, std::int64_t size) {
    if (!ctx || !data || size < 0 || offset < 0) return -1;
    return qv_file_write(ctx, offset, data, size);
}

std::int64_t QVFile::Read(qv_file* ctx, std::int64_t offset, std::vector<std::uint8_t>& buffer) {
    if (!ctx || offset < 0) return -1;
    return qv_file_read(ctx, offset, buffer.data(), static_cast<std::int64_t>(buffer.size()));
}

void QVFile::Close(qv_file* ctx) { qv_file_close(ctx); }

bool QVFile::ParseCubeFile(const std::string& path, std::vector<glm::vec4>& table, int& size, CubeInfo* info) {
    Engine::Log::Info("parse cube file:" + path);
    table.clear();
    size = 0;
    int why = QV_CUBE_DAMAGED;
    qv_cube* cube = qv_cube_parse_why(path.c_str(), &why);
    if (info) *info = CubeInfo{glm::vec3(0.0f), glm::vec3(1.0f), static_cast<ECubeRefusal>(why)};
    if (!cube) return false;
    if (info) qv_cube_domain(cube, &info->domainMin.x, &info->domainMax.x);
    int n = qv_cube_size(cube);
    const float* rows = qv_cube_table(cube);
    if (n <= 0 || !rows) {
        qv_cube_free(cube);
        return false;
    }
    size_t count = static_cast<size_t>(n) * static_cast<size_t>(n) * static_cast<size_t>(n);
    table.reserve(count);
    for (size_t i = 0; i < count; ++i) table.emplace_back(rows[i * 3], rows[i * 3 + 1], rows[i * 3 + 2], 1.0f);
    size = n;
    qv_cube_free(cube);
    return true;
}

} // namespace Quorvel::Native
