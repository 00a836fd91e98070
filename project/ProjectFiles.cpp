#include "project/ProjectFiles.h"

#include "core/Env.h"

#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace Quorvel::Project {

bool ProjectFiles::WriteAtomic(const fs::path& path, std::string_view bytes, std::string* error) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::random_device rd;
    const fs::path tmp = path.parent_path() / (path.filename().string() + ".tmp" + std::to_string(rd()));
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            if (error) *error = "can't write " + tmp.string();
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = "can't replace " + path.string() + ": " + ec.message();
        std::error_code ignore;
        fs::remove(tmp, ignore);
        return false;
    }
    return true;
}

bool ProjectFiles::ReadAll(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // One read of the whole file where its size is known (a byte-wise copy costs as much as the parse).
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) {
        in.clear();
        in.seekg(0, std::ios::beg);
        out.assign(std::istreambuf_iterator<char>(in), {});
        return !in.bad();
    }
    out.resize(static_cast<size_t>(size));
    in.read(out.data(), size);
    out.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

bool ProjectFiles::IsInside(const fs::path& folder, const fs::path& path) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    auto b = base.begin(), p = full.begin();
    for (; b != base.end(); ++b, ++p) {
        if (b->empty() && std::next(b) == base.end()) break; // trailing separator
        if (p == full.end() || *b != *p) return false;
    }
    for (; p != full.end(); ++p)
        if (!p->empty()) return true;
    return false;
}

bool ProjectFiles::IsSafeRelative(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool ProjectFiles::IsFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::string ProjectFiles::FitFileName(const std::string& name, size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    const size_t dot = name.rfind('.');
    std::string ext = dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : "";
    if (ext.size() >= maxBytes) ext.clear();
    size_t keep = maxBytes - ext.size();
    // Back up to the first byte of a character: continuation bytes are 10xxxxxx.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + ext;
}

bool ProjectFiles::IsTempName(std::string_view name) {
    const size_t at = name.rfind(".tmp");
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view digits = name.substr(at + 4);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

int ProjectFiles::RemoveTempFiles(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        std::error_code one;
        if (e.is_regular_file(one) && !e.is_symlink(one) && IsTempName(e.path().filename().string()) &&
            fs::remove(e.path(), one))
            ++removed;
    }
    return removed;
}

std::string ProjectFiles::Rebase(const std::string& stored, const fs::path& projectFolder) {
    if (stored.empty()) return stored;
    const fs::path p(stored);
    std::vector<fs::path> parts(p.begin(), p.end());
    for (size_t i = parts.size(); i-- > 0;) {
        const std::string name = parts[i].string();
        if (name != Env::LocalMediaFolderName && name != Env::LocalModelFolderName &&
            name != Env::LocalSam2FolderName && name != Env::LocalFontFolderName)
            continue;
        if (i + 1 >= parts.size()) break;
        fs::path rest;
        for (size_t k = i + 1; k < parts.size(); ++k) rest /= parts[k];
        if (!IsSafeRelative(rest.generic_string())) return stored;
        const fs::path rebased = projectFolder / name / rest;
        return IsInside(projectFolder, rebased) ? rebased.string() : stored;
    }
    return stored;
}

bool ProjectFiles::CopyFolder(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), from, ec);
        if (ec) break;
        const fs::path dst = to / rel;
        if (it->is_symlink()) continue; // links could point anywhere; never followed
        if (it->is_directory()) fs::create_directories(dst, ec);
        else if (it->is_regular_file()) fs::copy_file(it->path(), dst, fs::copy_options::overwrite_existing, ec);
        if (ec) break;
    }
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    return true;
}

fs::path ProjectFiles::FindProjectFile(const fs::path& folder, const std::string& preferredName) {
    std::error_code ec;
    fs::path best;
    fs::file_time_type bestTime{};
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        // A link would bring a file from outside the folder in.
        if (e.is_symlink(ec) || !e.is_regular_file(ec) || e.path().extension() != ".qv") continue;
        if (!preferredName.empty() && e.path().stem() == preferredName) return e.path();
        const auto t = e.last_write_time(ec);
        if (best.empty() || t > bestTime || (t == bestTime && e.path() < best)) {
            best = e.path();
            bestTime = t;
        }
    }
    return best;
}

} // namespace Quorvel::Project
