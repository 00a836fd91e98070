/*
 * Writes a folder to a zip, unpacks one under size limits, and lists entry names, using libzip.
 * Every path opens its archive through Open, whose handle discards itself on an early return. Pack
 * gathers sources under a temporary name, lets zip_close write them, and then renames. Extract
 * makes two passes over the same entry indexes: the first judges names, links and declared sizes
 * and marks what to leave out, the second writes and counts the real bytes against the same
 * budget.
 */
#include "project/ProjectArchive.h"

#include "project/ProjectFiles.h"

#include <zip.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace Quorvel::Project {

namespace {

// zip_discard drops the handle without writing pending changes, so a Pack that returns early never
// produces a half-filled archive.
struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// On failure there is no archive handle to ask for the reason, so the code from zip_open is turned
// into text through a temporary zip_error_t, which has to be released again.
ZipPtr Open(const std::string& path, int flags, std::string* error) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), flags, &code);
    if (!z) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        if (error) *error = "can't open archive " + path + ": " + zip_error_strerror(&err);
        zip_error_fini(&err);
    }
    return ZipPtr(z);
}

// Unix file mode of an entry, when the archive records one.
bool IsLink(zip_t* z, zip_uint64_t i) {
    zip_uint8_t os = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(z, i, 0, &os, &attr) != 0) return false;
    if (os != ZIP_OPSYS_UNIX) return false;
    // For Unix entries the upper 16 bits hold the file mode, and the mask keeps its type bits:
    // mode 0120777 becomes 0120000, a symbolic link, while a regular file 0100644 becomes 0100000.
    const unsigned mode = (attr >> 16) & 0170000u;
    return mode == 0120000u;
}

} // namespace

std::vector<std::string> ProjectArchive::Entries(const std::string& zipPath, std::string* error) {
    std::vector<std::string> names;
    ZipPtr z = Open(zipPath, ZIP_RDONLY, error);
    if (!z) return names;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
    return names;
}

bool ProjectArchive::Pack(const std::string& folder, const std::string& zipPath, std::string* error,
                          const std::vector<std::string>& leaveOut) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (error) *error = "not a folder: " + folder;
        return false;
    }
    std::random_device rd;
    // The temporary file sits beside the target so that the rename stays on one file system; the
    // random suffix keeps two runs from sharing a name.
    const std::string tmp = zipPath + ".tmp" + std::to_string(rd());
    ZipPtr z = Open(tmp, ZIP_CREATE | ZIP_TRUNCATE, error);
    if (!z) return false;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // is_regular_file follows links, so links need their own test to keep files from elsewhere
        // out of the archive.
        if (it->is_symlink() || !it->is_regular_file() || ProjectFiles::IsTempName(it->path().filename().string()))
            continue;
        const std::string name = fs::relative(it->path(), folder).generic_string();
        // "media/a.png" gives "media"; a name without a slash gives the whole name, so leaveOut
        // also matches single files at the top level.
        const std::string top = name.substr(0, name.find('/'));
        if (std::find(leaveOut.begin(), leaveOut.end(), top) != leaveOut.end()) continue;
        // This only registers the file. libzip reads the contents during zip_close, so the files
        // must still be there then.
        zip_source_t* src = zip_source_file(z.get(), it->path().c_str(), 0, -1);
        if (!src || zip_file_add(z.get(), name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // The archive takes over the source only when zip_file_add succeeds; after a failure
            // it must be freed here.
            if (src) zip_source_free(src);
            if (error) *error = "can't add " + name + ": " + zip_strerror(z.get());
            return false;
        }
    }
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    if (zip_close(z.get()) != 0) {
        if (error) *error = std::string("can't write archive: ") + zip_strerror(z.get());
        fs::remove(tmp, ec);
        return false;
    }
    // A successful zip_close has already freed the handle, so the pointer must let go of it or the
    // deleter would free it twice.
    z.release();
    fs::rename(tmp, zipPath, ec);
    if (ec) {
        if (error) *error = ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

bool ProjectArchive::Extract(const std::string& zipPath, const std::string& targetFolder, std::string* error,
                             std::vector<std::string>* skipped, bool keepTimes) {
    ZipPtr z = Open(zipPath, ZIP_RDONLY, error);
    if (!z) return false;
    std::error_code ec;
    const unsigned long long archiveBytes = fs::file_size(zipPath, ec);
    // A 1 MiB archive may unpack to 64 + 100 = 164 MiB; one of 200 MiB would reach 20064 MiB and
    // is held to the 16384 MiB cap. If the size can't be read it counts as zero, which leaves the
    // free 64 MiB.
    const unsigned long long budget = std::min(kMaxUnpackedBytes,
                                               kFreeUnpackedBytes + (ec ? 0ull : archiveBytes) * kMaxRatio);
    auto tooLarge = [&](unsigned long long bytes) {
        if (error)
            *error = "archive unpacks to more than " + std::to_string(budget >> 20) + " MiB (" +
                     std::to_string(bytes >> 20) + " MiB or more), refused";
        return false;
    };
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    if (n > kMaxEntries) {
        if (error) *error = "archive has " + std::to_string(n) + " entries, more than " + std::to_string(kMaxEntries);
        return false;
    }
    // Every entry is checked before anything is written.
    unsigned long long declared = 0;
    std::vector<bool> leaveOut(static_cast<size_t>(std::max<zip_int64_t>(n, 0)), false);
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(z.get(), index, 0);
        const std::string entry = name ? name : "";
        // Folder entries end in "/", which is taken off so that the path checks see a plain name.
        const std::string trimmed = !entry.empty() && entry.back() == '/' ? entry.substr(0, entry.size() - 1) : entry;
        if (!ProjectFiles::IsSafeRelative(trimmed) || IsLink(z.get(), index) ||
            !ProjectFiles::IsInside(targetFolder, fs::path(targetFolder) / trimmed)) {
            // With a skipped list the entry is marked for the second pass and its declared size is
            // not counted; without one the whole archive is refused.
            if (skipped) {
                skipped->push_back(entry);
                leaveOut[index] = true;
                continue;
            }
            if (error) *error = "unsafe archive entry refused: " + entry;
            return false;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            // Each size is cut to one byte over the budget, which is enough to trip the test below
            // and keeps a huge declared value from wrapping the sum round to a small one.
            declared += std::min<unsigned long long>(st.size, budget + 1);
            if (declared > budget) return tooLarge(declared);
        }
    }
    // A failure takes back what this call wrote, never files that were there before.
    const bool created = !fs::exists(targetFolder, ec);
    fs::create_directories(targetFolder, ec);
    std::vector<fs::path> files;
    unsigned long long written = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (created) fs::remove_all(targetFolder, ec);
        else
            for (const auto& f : files) fs::remove(f, ec);
        return false;
    };
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        if (leaveOut[index]) continue;
        const std::string entry = zip_get_name(z.get(), index, 0);
        const fs::path dst = fs::path(targetFolder) / entry;
        if (entry.back() == '/') {
            fs::create_directories(dst, ec);
            continue;
        }
        // An archive need not list its folders, or may list them after their files, so the parent
        // is made for each file.
        fs::create_directories(dst.parent_path(), ec);
        zip_file_t* f = zip_fopen_index(z.get(), index, 0);
        if (!f) return fail("can't read " + entry + ": " + zip_strerror(z.get()));
        std::ofstream out(dst, std::ios::binary | std::ios::trunc);
        files.push_back(dst);
        char buf[65536];
        zip_int64_t got = 0;
        bool ok = static_cast<bool>(out), over = false;
        while (ok && (got = zip_fread(f, buf, sizeof buf)) > 0) {
            written += static_cast<unsigned long long>(got);
            // The total runs across all entries and is tested before the block is written, which
            // catches entries whose declared size was absent or too small.
            if (written > budget) {
                over = true;
                break;
            }
            ok = static_cast<bool>(out.write(buf, got));
        }
        // zip_fread returns a negative value for damaged data, which ends the loop just as the end
        // of the entry does; only this test tells them apart.
        if (got < 0) ok = false;
        zip_fclose(f);
        out.close();
        if (over) {
            std::string why;
            // Called just for its message; the return value is dropped because fail does the
            // cleaning up and sets the error again from the copy.
            tooLarge(written);
            if (error) why = *error;
            return fail(why);
        }
        if (!ok) return fail("can't extract " + entry);
        zip_stat_t st;
        zip_stat_init(&st);
        if (keepTimes && zip_stat_index(z.get(), index, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) {
            // The access time is left alone and only the modification time is set. This has to
            // follow the close, since a later write would replace the date.
            const timespec times[2] = {{0, UTIME_OMIT}, {st.mtime, 0}};
            utimensat(AT_FDCWD, dst.c_str(), times, 0); // a file without its date is still whole
        }
    }
    return true;
}

} // namespace Quorvel::Project
