// The .cube side of the colour-grading prop: reading an imported file into its table, writing the
// baked table out, and the prop menu's import and export. Numbers are read and written in the
// invariant format (std::from_chars / std::to_chars), whatever the process locale.
#include "props/colour/DataColorGrading.h"

#include "model/params/ParamRead.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "ops/EditorHooks.h"
#include "project/ProjectHooks.h"
#include "props/colour/ColourHooks.h"
#include "props/colour/LutTexture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace Quorvel::Data {

namespace {

constexpr int kMinCubeSize = 2;
constexpr int kMaxCubeSize = 256;
// The largest half float: the table is a half-float texture, where larger values become infinity.
constexpr float kMaxCubeValue = 65504.0f;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view TrimStart(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The pieces between single white-space characters; two blanks in a row give an empty piece.
std::vector<std::string_view> SplitAtSpaces(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || IsSpace(s[i])) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// A leading "+" is allowed as a sign, never in front of another sign.
std::string_view WithoutPlus(std::string_view s) {
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

// An invariant float (surrounding blanks, a sign and an exponent allowed); a value that is not finite
// or beyond kMaxCubeValue is no colour and is refused.
bool ParseFloat(std::string_view s, float& out) {
    s = WithoutPlus(Trim(s));
    if (s.empty()) return false;
    float v = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) > kMaxCubeValue)
        return false;
    out = v;
    return true;
}

bool ParseInt(std::string_view s, int& out) {
    s = WithoutPlus(Trim(s));
    if (s.empty()) return false;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

// Lines broken at "\r\n", "\n" or "\r".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

void InvalidLine(int lineNumber) { Engine::Log::Error("Invalid data on line " + std::to_string(lineNumber)); }

// The general format with at most 7 significant digits, a point as separator, whole numbers bare.
void AppendNumber(std::string& out, float v) {
    if (v == 0.0f) v = 0.0f; // no "-0"
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    out.append(buf, ec == std::errc() ? end : buf);
}

// The rows of a .cube text (red index fastest) and its size; false, logged, when it is no table.
struct CubeRows {
    int size = -1;
    std::vector<float> rgb;  // three floats per row
    std::vector<int> zeroed; // lines of rows read with zeros from a value that is not a number on
    glm::vec3 domainMin{0.0f}, domainMax{1.0f};
    Native::ECubeRefusal refusal = Native::ECubeRefusal::None;
};

// Three floats after a DOMAIN keyword; false when the line holds anything else.
bool DomainValues(const std::string& line, glm::vec3& out) {
    const auto parts = SplitAtSpaces(TrimStart(std::string_view(line).substr(std::min<size_t>(line.size(), 10))));
    bool valid = parts.size() == 3;
    for (size_t c = 0; valid && c < 3; ++c) valid = ParseFloat(parts[c], out[static_cast<int>(c)]);
    return valid;
}

bool ReadCubeRows(const std::string& text, CubeRows& cube) {
    long long expected = -1;
    bool stopped = false;
    // Editors on some systems begin a UTF-8 text with a byte-order mark.
    std::vector<std::string> lines = SplitLines(text);
    if (!lines.empty() && lines.front().rfind("\xEF\xBB\xBF", 0) == 0) lines.front().erase(0, 3);
    for (size_t n = 0; n < lines.size() && !stopped; ++n) {
        const int i = static_cast<int>(n);
        const std::string line = DataColorGrading::FilterLine(lines[n]);
        if (line.empty() || StartsWith(line, "TITLE")) continue;
        if (StartsWith(line, "LUT_3D_SIZE")) {
            int size = 0;
            if (!ParseInt(TrimStart(std::string_view(line).substr(11)), size)) {
                InvalidLine(i);
                stopped = true;
            } else if (size < kMinCubeSize || size > kMaxCubeSize) {
                Engine::Log::Error("LUT size out of range");
                stopped = true;
            } else {
                cube.size = size;
                expected = static_cast<long long>(size) * size * size;
                cube.rgb.reserve(static_cast<size_t>(expected) * 3);
            }
            continue;
        }
        if (StartsWith(line, "DOMAIN_MIN") || StartsWith(line, "DOMAIN_MAX")) {
            if (!DataColorGrading::ParseDomain(i, line, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f))) stopped = true;
            else DomainValues(line, StartsWith(line, "DOMAIN_MIN") ? cube.domainMin : cube.domainMax);
            continue;
        }
        // Read as a row, such a line stops the reading; the user is told the real reason.
        if (StartsWith(line, "LUT_1D_SIZE") || StartsWith(line, "LUT_1D_INPUT_RANGE"))
            cube.refusal = Native::ECubeRefusal::OneDimensional;
        const auto parts = SplitAtSpaces(line);
        if (parts.size() != 3) {
            InvalidLine(i);
            stopped = true;
            continue;
        }
        // A value that is not a number leaves it and the row's later values at 0; the row still
        // counts, so the table keeps its order, and the import names the line to the user.
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        for (size_t c = 0; c < 3; ++c) {
            float v = 0.0f;
            if (!ParseFloat(parts[c], v)) {
                InvalidLine(i);
                cube.zeroed.push_back(i);
                break;
            }
            rgb[c] = v;
        }
        cube.rgb.insert(cube.rgb.end(), rgb, rgb + 3);
    }
    const long long rows = static_cast<long long>(cube.rgb.size() / 3);
    if (!stopped && rows != expected) Engine::Log::Error("Premature end of file");
    if (rows != expected) {
        Engine::Log::Error("Wrong table size - Expected " + std::to_string(expected) + " elements, got " +
                           std::to_string(rows));
        if (cube.refusal == Native::ECubeRefusal::None) cube.refusal = Native::ECubeRefusal::Damaged;
        return false;
    }
    // A table made for other inputs than 0 to 1 (a log or extended range) is read as its file
    // means it: resampled at the inputs the apply pass indexes by.
    if (!glm::all(glm::greaterThan(cube.domainMax, cube.domainMin))) {
        Engine::Log::Error("DOMAIN_MIN is not below DOMAIN_MAX");
        cube.refusal = Native::ECubeRefusal::EmptyDomain;
        return false;
    }
    Colour::ResampleToUnitDomain(cube.rgb, 3, cube.size, cube.domainMin, cube.domainMax);
    return true;
}

// Trilinear sample of a size^3 RGBA float volume (x fastest) at texel coordinates.
glm::vec3 SampleVolume(const std::vector<float>& volume, int size, glm::vec3 at) {
    at = glm::clamp(at, glm::vec3(0.0f), glm::vec3(static_cast<float>(size - 1)));
    const glm::ivec3 lo = glm::min(glm::ivec3(glm::floor(at)), glm::ivec3(size - 2));
    const glm::vec3 f = at - glm::vec3(lo);
    auto texel = [&](int x, int y, int z) {
        const size_t i = (static_cast<size_t>(z) * size * size + static_cast<size_t>(y) * size + x) * 4;
        return glm::vec3(volume[i], volume[i + 1], volume[i + 2]);
    };
    glm::vec3 out(0.0f);
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const float w = (dx ? f.x : 1.0f - f.x) * (dy ? f.y : 1.0f - f.y) * (dz ? f.z : 1.0f - f.z);
                if (w > 0.0f) out += w * texel(lo.x + dx, lo.y + dy, lo.z + dz);
            }
    return out;
}

} // namespace

bool DataColorGrading::ReadCubeTable(const std::string& text, int& size, std::vector<float>& rgb,
                                     std::vector<int>* zeroedLines) {
    CubeRows cube;
    const bool ok = ReadCubeRows(text, cube);
    size = ok ? cube.size : 0;
    rgb = ok ? std::move(cube.rgb) : std::vector<float>();
    if (zeroedLines) *zeroedLines = cube.zeroed;
    return ok;
}

std::string DataColorGrading::FilterLine(const std::string& line) {
    std::string_view s = Trim(line);
    const size_t hash = s.find('#');
    if (hash != std::string_view::npos) s = s.substr(0, hash);
    return std::string(s);
}

bool DataColorGrading::ParseDomain(int lineNumber, const std::string& line, glm::vec4 domain) {
    glm::vec3 values(domain);
    const bool valid = DomainValues(line, values);
    if (!valid) InvalidLine(lineNumber);
    return valid;
}

void DataColorGrading::DestroyCubeTex() { cubeTex_.reset(); }

bool DataColorGrading::GenerateCubetex() {
    cubeRefusal_ = Native::ECubeRefusal::Damaged;
    if (CubeFile.empty()) return false;
    try {
        CubeRows cube;
        const bool read = ReadCubeRows(CubeFile, cube);
        cubeRefusal_ = cube.refusal;
        if (!read) return false;
        DestroyCubeTex();
        cubeZeroedLines_ = cube.zeroed;
        const int n = cube.size;
        auto tex = Engine::Texture3D::Create(n, n, n, Engine::TextureFormat::RGBA16F);
        if (!tex) throw std::runtime_error("no volume texture");
        tex->SetFilterMode(Engine::FilterMode::Bilinear);
        tex->SetWrapMode(Engine::WrapMode::Clamp);
        auto* texels = reinterpret_cast<std::uint16_t*>(tex->RawData().data());
        const std::uint16_t one = Engine::FloatToHalf(1.0f);
        const size_t rows = cube.rgb.size() / 3;
        for (size_t r = 0; r < rows; ++r) {
            for (int c = 0; c < 3; ++c) texels[r * 4 + c] = Engine::FloatToHalf(cube.rgb[r * 3 + c]);
            texels[r * 4 + 3] = one;
        }
        tex->Apply();
        cubeTex_ = std::move(tex);
        return true;
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("colour grading: the look-up table could not be built: ") + e.what());
        DestroyCubeTex();
        return false;
    }
}

// The written table is indexed by plain 0..1 inputs with float values, as other tools and the import
// read it: the baked table (indexed in its log space) is resampled at linear inputs, and the
// exposure the apply pass adds is folded in, so importing the file reproduces the grade.
std::string DataColorGrading::DumpCube(const std::string& title) {
    if (!internalLogLut_ || !internalLogLut_->IsCreated()) return "";
    const int n = k_Lut3DSize;
    std::vector<float> baked;
    baked.reserve(static_cast<size_t>(n) * n * n * 4);
    for (int z = 0; z < n; ++z) {
        std::vector<float> slice = internalLogLut_->ReadRGBAFloat(z);
        if (slice.empty()) return "";
        baked.insert(baked.end(), slice.begin(), slice.end());
    }
    const float exposure = std::exp2(FloatOf(*this, "_tone/_exposure", 0.0f));

    std::string text = "TITLE \"" + title + "\"\n";
    text += "LUT_3D_SIZE " + std::to_string(n) + "\n";
    text += "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n";
    text.reserve(text.size() + static_cast<size_t>(n) * n * n * 30);
    std::vector<float> logIndex(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        logIndex[static_cast<size_t>(i)] = LinearToLogC(static_cast<float>(i) / (n - 1)) * (n - 1);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const glm::vec3 at(logIndex[static_cast<size_t>(r)], logIndex[static_cast<size_t>(g)],
                                   logIndex[static_cast<size_t>(b)]);
                const glm::vec3 c = SampleVolume(baked, n, at) * exposure;
                AppendNumber(text, c.r);
                text += ' ';
                AppendNumber(text, c.g);
                text += ' ';
                AppendNumber(text, c.b);
                text += '\n';
            }

    const std::string fileName = title + ".cube";
    const std::filesystem::path path = std::filesystem::path(Engine::Platform::TemporaryCachePath()) / fileName;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            Engine::Log::Error("colour grading: cannot write " + path.string());
            return "";
        }
    }
    if (Env::IsMobile()) Colour::ColourHooks::Get().ShareFile(path.string(), "Share", fileName);
    return path.string();
}

// ------------------------------------------------------------------------------------ prop menu

namespace {
// The user's warning: the lines as an editor numbers them (from 1).
void WarnZeroedLines(const std::vector<int>& lines) {
    std::string list;
    for (size_t k = 0; k < lines.size() && k < 10; ++k) list += (k ? ", " : "") + std::to_string(lines[k] + 1);
    if (lines.size() > 10) list += ", ...";
    Project::ProjectHooks::Get().ShowInfo(Extension::LocString("_cube_import_warn_title"),
                                          Extension::LocString("_cube_import_warn") + " " + list);
}
} // namespace

bool DataColorGrading::OnPropMenu(const std::shared_ptr<DataColorGrading>& prop, const std::string& path) {
    if (!prop) return false;
    if (path == kMenuImportCube) {
        // The picker answers later; a prop deleted meanwhile is left alone.
        std::weak_ptr<DataColorGrading> weak = prop;
        Native::QVUI::PickCubeFile([weak](std::vector<std::string> paths) {
            if (auto p = weak.lock()) p->ImportPickedCube(paths);
            else Ops::EditorHooks::Get().ResetUI(OpenProject::Current().Context, false);
        });
        return true;
    }
    if (path == kMenuExportCube) {
        prop->DumpCube(kExportTitle);
        Ops::EditorHooks::Get().ResetUI(OpenProject::Current().Context, false);
        return true;
    }
    return false;
}

void DataColorGrading::ImportPickedCube(const std::vector<std::string>& paths) {
    if (!paths.empty()) {
        const std::string previous = CubeFile;
        std::ifstream in(paths.front(), std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        CubeFile = in ? text.str() : std::string();
        if (!in) Engine::Log::Error("colour grading: cannot read " + paths.front());
        if (GenerateCubetex()) {
            CubeFileName = std::filesystem::path(paths.front()).filename().string();
            if (!cubeZeroedLines_.empty()) WarnZeroedLines(cubeZeroedLines_);
        } else {
            // A file that is not a table leaves the prop as it was, its earlier import included,
            // and says so: the picture would not change and the log is not where users look.
            CubeFile = previous;
            Project::ProjectHooks::Get().ShowInfo(Extension::LocString("_info_open_cube_failed_title"),
                                                  Extension::LocString(Colour::CubeRefusalKey(cubeRefusal_)));
        }
        if (auto* layer = Layer()) layer->Draw(-1.0f, true);
    }
    Ops::EditorHooks::Get().ResetUI(OpenProject::Current().Context, false);
}

} // namespace Quorvel::Data
