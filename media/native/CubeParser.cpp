// qv_cube_*: reader of ".cube" 3D look-up tables (LUT_3D_SIZE, DOMAIN_MIN/MAX, TITLE, comments).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"

// The table holds three floats per row in file order, size * size * size rows once parsing has
// succeeded. A size of 0 means that no LUT_3D_SIZE line has been read yet.
struct qv_cube {
    int size = 0;
    std::vector<float> table;
    float domainMin[3] = {0.0f, 0.0f, 0.0f};
    float domainMax[3] = {1.0f, 1.0f, 1.0f};
};

namespace {

constexpr int kMinSize = 2;
// Bounds the memory one file can claim: 256 * 256 * 256 * 3 is 50,331,648 floats, about 201 MB.
constexpr int kMaxSize = 256;
// The largest half float: tables are kept as half floats on the GPU, where larger values become
// infinity.
constexpr float kMaxValue = 65504.0f;

// The result points into the caller's text and is valid only as long as that is. The carriage
// return is dropped at the end because files are read in binary mode, where CRLF lines keep it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Reads exactly `count` numbers separated by blanks; false on anything else.
bool Numbers(std::string_view s, float* values, int count) {
    for (int i = 0; i < count; ++i) {
        s = Trim(s);
        if (s.empty()) return false;
        // std::from_chars accepts a minus sign but no leading plus.
        if (s.front() == '+') s.remove_prefix(1);
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), values[i]);
        if (ec != std::errc() || !std::isfinite(values[i]) || std::fabs(values[i]) > kMaxValue) return false;
        s.remove_prefix(size_t(end - s.data()));
        // Without this test "1-2" would pass as the two numbers 1 and -2, since from_chars simply
        // stops at the first character it cannot use.
        if (!s.empty() && s.front() != ' ' && s.front() != '\t' && s.front() != '\r') return false;
    }
    return Trim(s).empty();
}

// Good for one Run. It keeps the path pointer without copying the text, so the string must outlive
// the parser.
class Parser {
public:
    explicit Parser(const char* path) : path_(path) {}
    int Why() const { return why_; }

    // The caller owns the returned cube; on null it has already been deleted and the reason
    // logged.
    qv_cube* Run() {
        std::ifstream in(path_, std::ios::binary);
        if (!in) {
            Quorvel::Native::LogLine(AV_LOG_ERROR, "cube: cannot open \"%s\"", path_);
            return nullptr;
        }
        auto cube = new qv_cube;
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            // Editors on some systems begin a UTF-8 text with a byte-order mark.
            if (line_ == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
            if (!Line(*cube, Trim(raw))) {
                delete cube;
                return nullptr;
            }
        }
        // Size and row count can be judged only after the last line. A size of 2 needs 8 rows, 24
        // floats; a file with 7 rows fails here, while a ninth row is already refused in Line.
        if (cube->size == 0) return Fail(cube, "no LUT_3D_SIZE line");
        const size_t expected = size_t(cube->size) * cube->size * cube->size * 3;
        if (cube->table.size() != expected) {
            char text[128];
            std::snprintf(text, sizeof text, "%zu rows where size %d needs %zu", cube->table.size() / 3, cube->size,
                          expected / 3);
            return Fail(cube, text, false);
        }
        return cube;
    }

private:
    // Takes ownership of the cube and deletes it, so that Run can return the result directly. The
    // line number is left out where the fault concerns the whole file.
    qv_cube* Fail(qv_cube* cube, const char* why, bool withLine = true) {
        if (withLine) Quorvel::Native::LogLine(AV_LOG_ERROR, "cube: \"%s\" line %d: %s", path_, line_, why);
        else Quorvel::Native::LogLine(AV_LOG_ERROR, "cube: \"%s\": %s", path_, why);
        delete cube;
        return nullptr;
    }

    // Logs only and leaves the cube alone: Line has just a reference, and Run deletes the cube
    // when it gets false.
    bool Error(const char* why) {
        Quorvel::Native::LogLine(AV_LOG_ERROR, "cube: \"%s\" line %d: %s", path_, line_, why);
        return false;
    }

    bool Line(qv_cube& cube, std::string_view s) {
        if (s.empty() || s.front() == '#') return true;
        const char first = s.front();
        // The first character tells a table row from a keyword, so rows need no keyword of their
        // own.
        if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.') {
            if (cube.size == 0) return Error("table rows before LUT_3D_SIZE");
            float rgb[3];
            if (!Numbers(s, rgb, 3)) return Error("a table row needs three numbers");
            // Checked before the insert, so surplus rows cannot make the table grow past its size.
            if (cube.table.size() >= size_t(cube.size) * cube.size * cube.size * 3)
                return Error("more rows than the size allows");
            cube.table.insert(cube.table.end(), rgb, rgb + 3);
            return true;
        }
        const auto space = s.find_first_of(" \t");
        const std::string_view key = s.substr(0, space);
        // A keyword without a value leaves rest empty, which Numbers then rejects.
        const std::string_view rest = space == std::string_view::npos ? std::string_view() : s.substr(space);
        if (key == "TITLE") return true;
        if (key == "LUT_3D_SIZE") {
            float size = 0.0f;
            if (cube.size != 0) return Error("LUT_3D_SIZE given twice");
            // Numbers has already limited the value to 65504, so the conversion to int is well
            // defined. 33.5 becomes 33, differs and is refused.
            if (!Numbers(rest, &size, 1) || size != float(int(size))) return Error("LUT_3D_SIZE needs a whole number");
            if (size < kMinSize || size > kMaxSize) return Error("LUT_3D_SIZE must be between 2 and 256");
            cube.size = int(size);
            cube.table.reserve(size_t(cube.size) * cube.size * cube.size * 3);
            return true;
        }
        if (key == "DOMAIN_MIN" || key == "DOMAIN_MAX") {
            float* target = key == "DOMAIN_MIN" ? cube.domainMin : cube.domainMax;
            if (!Numbers(rest, target, 3)) return Error("a domain needs three numbers");
            return true;
        }
        // One range stands for all three channels. It writes the same fields as the DOMAIN lines,
        // so whichever comes last in the file wins.
        if (key == "LUT_3D_INPUT_RANGE") {
            float range[2];
            if (!Numbers(rest, range, 2)) return Error("LUT_3D_INPUT_RANGE needs two numbers");
            for (int c = 0; c < 3; ++c) {
                cube.domainMin[c] = range[0];
                cube.domainMax[c] = range[1];
            }
            return true;
        }
        if (key == "LUT_1D_SIZE" || key == "LUT_1D_INPUT_RANGE") {
            // Set before the error is returned, so the caller can tell a 1D table from a damaged
            // file.
            why_ = QV_CUBE_ONE_DIMENSIONAL;
            return Error("1D look-up tables are not supported");
        }
        return Error("unknown keyword");
    }

    const char* path_;
    int line_ = 0;
    int why_ = QV_CUBE_DAMAGED;
};

} // namespace

extern "C" qv_cube* qv_cube_parse_why(const char* path, int* why) {
    // Stored first so that the early return for a missing path also leaves a reason.
    if (why) *why = QV_CUBE_DAMAGED;
    if (!path || !*path) {
        Quorvel::Native::LogLine(AV_LOG_ERROR, "cube: no file name given");
        return nullptr;
    }
    Parser parser(path);
    qv_cube* cube = parser.Run();
    if (!cube) {
        if (why) *why = parser.Why();
        return nullptr;
    }
    // Tested after the whole file is read because the bounds may come in either order, or one
    // alone. A DOMAIN_MIN of 1 with no DOMAIN_MAX meets the default of 1 and is rejected, as 1 > 1
    // is false.
    for (int c = 0; c < 3; ++c) {
        if (!(cube->domainMax[c] > cube->domainMin[c])) {
            Quorvel::Native::LogLine(AV_LOG_ERROR, "cube: \"%s\": empty input domain", path);
            if (why) *why = QV_CUBE_EMPTY_DOMAIN;
            delete cube;
            return nullptr;
        }
    }
    if (why) *why = QV_CUBE_OK;
    return cube;
}

extern "C" qv_cube* qv_cube_parse(const char* path) { return qv_cube_parse_why(path, nullptr); }

extern "C" int qv_cube_size(qv_cube* c) { return c ? c->size : 0; }
// The pointer leads into the cube's own vector and is valid until qv_cube_free.
extern "C" const float* qv_cube_table(qv_cube* c) { return c ? c->table.data() : nullptr; }

// Either output may be null. A null cube reports the default domain of 0 to 1.
extern "C" void qv_cube_domain(qv_cube* c, float min_rgb[3], float max_rgb[3]) {
    for (int i = 0; i < 3; ++i) {
        if (min_rgb) min_rgb[i] = c ? c->domainMin[i] : 0.0f;
        if (max_rgb) max_rgb[i] = c ? c->domainMax[i] : 1.0f;
    }
}

extern "C" void qv_cube_free(qv_cube* c) { delete c; }
