#pragma once
// Project archives: a zip of a project folder, written for sharing and backup and read by the
// importers. An entry that would land outside the target folder (absolute names, drive letters,
// "..", backslashes, links) refuses the archive as a whole, or, for archives taken in from
// others, is left out while the rest unpacks.
#include <string>
#include <vector>

namespace Quorvel::Project {

class ProjectArchive {
public:
    // Unpacking limits against archives that expand without end: at most kMaxEntries entries and
    // kMaxUnpackedBytes in all, and beyond the first kFreeUnpackedBytes no more than kMaxRatio
    // times the archive's own size (project media hardly compress; a project file about 20 to 1).
    static constexpr unsigned long long kMaxUnpackedBytes = 16ull << 30;
    static constexpr unsigned long long kFreeUnpackedBytes = 64ull << 20;
    static constexpr unsigned long long kMaxRatio = 100;
    static constexpr long long kMaxEntries = 100000;

    // Zips every file under `folder` (names relative to it, "/" separated; temporary files of
    // unfinished saves left out) into `zipPath`,
    // written beside it first and renamed, so a failure leaves any earlier archive in place.
    // Top-level entries named in `leaveOut` (folders with everything in them) are not packed.
    static bool Pack(const std::string& folder, const std::string& zipPath, std::string* error = nullptr,
                     const std::vector<std::string>& leaveOut = {});
    // Unpacks into `targetFolder` (created). Nothing is written when an entry is unsafe or the
    // declared sizes break the limits; sizes are counted again while writing, and an archive that
    // turns out larger fails with the partial output removed.
    // With `skipped` given, unsafe entries are left out instead (their names appended there).
    // With `keepTimes` each file takes the modification time its entry records (a restore keeps
    // the dates, and so the order, the library shows).
    static bool Extract(const std::string& zipPath, const std::string& targetFolder, std::string* error = nullptr,
                        std::vector<std::string>* skipped = nullptr, bool keepTimes = false);
    // Entry names; empty (and `error` set) when the file is not a readable zip.
    static std::vector<std::string> Entries(const std::string& zipPath, std::string* error = nullptr);
};

} // namespace Quorvel::Project
