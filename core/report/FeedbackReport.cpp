/*
 * Turns what the user typed and agreed to send into the contents of a UserReport, and builds the
 * support mail and chat links. Fill is the entry for a report: it expects the project id and
 * device metadata to be set already, calls AttachLogs if the user agreed, and falls back to
 * Summary when no summary is given. It appends to the report's lists, so filling the same report
 * twice doubles its entries. A failure while reading logs is logged and the rest of the report is
 * still filled. The mail and chat link builders return an empty string when a setting or argument
 * does not fit.
 */
#include "core/report/FeedbackReport.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace Quorvel {
namespace fs = std::filesystem;
namespace {

// Byte offset after the first `n` UTF-8 characters of `text`.
size_t Utf8Prefix(const std::string& text, size_t n) {
    size_t i = 0;
    // Steps over one byte, then over the continuation bytes (10xxxxxx) that follow it, so the cut
    // falls between characters. For "é1" and n = 1, i becomes 1, then 2 past the byte A9. A text
    // with fewer than n characters gives its whole size.
    for (size_t count = 0; i < text.size() && count < n; ++count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

// Counts the bytes that are not continuation bytes, which is one per character in valid UTF-8:
// "é1" has three bytes and gives 2.
size_t Utf8Length(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string ReadTail(const fs::path& file, size_t max) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("can't read " + file.string());
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // With a limit of 2 MiB, a 3 MiB log is read from offset 1 MiB and a 1 MiB log from 0. Binary
    // mode keeps these offsets equal to byte counts.
    const std::streamoff start = size > static_cast<std::streamoff>(max) ? size - static_cast<std::streamoff>(max) : 0;
    in.seekg(start);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

std::string FeedbackReport::Summary(const std::string& description, const std::string& contact) {
    const size_t length = Utf8Length(description);
    // Zero is handled apart because length - 1 would wrap around to a huge size_t. Five characters
    // give 4, eleven or more give 10.
    const size_t n = length == 0 ? 0 : std::min<size_t>(length - 1, 10);
    return description.substr(0, Utf8Prefix(description, n)) + "(" + contact + ")";
}

void FeedbackReport::AttachLogs(UserReport& report, const std::string& projectsDir) {
    struct Found {
        fs::path file;
        fs::file_time_type time;
    };
    std::vector<Found> projects;
    std::error_code ec;
    // Links are not followed: only what lies in the projects folder itself is read.
    for (fs::recursive_directory_iterator it(projectsDir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // Errors about a single file go here, apart from ec, so a file whose time cannot be read
        // is skipped and the walk goes on. An error in ec ends the walk, and the projects found so
        // far are still used.
        std::error_code fileEc;
        if (it->is_symlink(fileEc) || !it->is_regular_file(fileEc) || it->path().extension() != ".qv") continue;
        const auto time = it->last_write_time(fileEc);
        if (!fileEc) projects.push_back({it->path(), time});
    }
    std::sort(projects.begin(), projects.end(), [](const Found& a, const Found& b) { return a.time > b.time; });
    for (size_t i = 0; i < projects.size() && i < 2; ++i) {
        const fs::path log = projects[i].file.parent_path() / "applog.txt";
        std::error_code logEc;
        if (!fs::is_regular_file(fs::symlink_status(log, logEc))) continue;
        const std::string name = "applog" + std::to_string(i + 1) + ".txt";
        // ReadTail throws when the log cannot be opened. Fill catches that, and a log attached
        // before it stays in the report.
        report.Attachments.push_back({name, name, "text/plain", ReadTail(log, MaxLogBytes)});
    }
}

void FeedbackReport::Fill(UserReport& report, const Input& input) {
    if (report.ProjectId.empty()) Engine::Log::Error("the user report's project id is not set");
    if (!input.ScreenshotPng.empty()) report.Screenshots.push_back({0, UserReport::Base64(input.ScreenshotPng)});
    if (input.AttachLogs) {
        try {
            AttachLogs(report, input.ProjectsDir);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("can't attach the project logs: ") + e.what());
        }
    }
    std::string platform = report.DeviceValue("Platform"), version = report.DeviceValue("Version");
    // The two values come from the device metadata, which CreateReport fills. When both are
    // missing the dimension reads "Unknown.0.0".
    report.Dimensions.push_back(
        {"Platform.Version", (platform.empty() ? "Unknown" : platform) + "." + (version.empty() ? "0.0" : version)});
    report.Summary = input.Summary.empty() ? Summary(input.Description, input.Contact) : input.Summary;
    report.Dimensions.push_back({"Quorvel", "Quorvel"});
    report.Fields.push_back({"Quorvel", "Quorvel"});
    report.Fields.push_back({"Description", input.Description});
}

std::string FeedbackReport::VersionedSummary(const std::string& description) {
    return "[" + Env::AppVersion.ToString() + "]" + description;
}

std::string FeedbackReport::Escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the terminating zero. Since c is unsigned, the byte
            // C3 gives "%C3" and not a longer, sign-extended number.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string FeedbackReport::MailSubject() {
    return "Quorvel " + Env::AppVersion.ToString() + " (" + Engine::Platform::DeviceModel() + "/" +
           Engine::Platform::OperatingSystem() + ")";
}

std::string FeedbackReport::SupportEmail() { return Engine::Prefs::GetString("support_email"); }

std::string FeedbackReport::ChatLink(const std::string& number) {
    std::string link = Engine::Prefs::GetString("qq_chat_link");
    const size_t at = link.find("{0}");
    if (number.empty() || at == std::string::npos ||
        !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
        return "";
    return link.replace(at, 3, number);
}

std::string FeedbackReport::MailLink(const std::string& address, const std::string& subject, const std::string& body) {
    // An address from the settings must not add headers or fields to the link.
    const bool plain = !address.empty() && std::count(address.begin(), address.end(), '@') == 1 &&
                       std::all_of(address.begin(), address.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '+' || c == '@';
                       });
    if (!plain) return "";
    return "mailto:" + address + "?subject=" + Escape(subject) + "&body=" + Escape("\r\n" + body);
}

} // namespace Quorvel
