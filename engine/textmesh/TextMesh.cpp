/*
 * Turns a string into positioned character quads, then into one renderable mesh. Layout decodes
 * the text, measures advances, splits it into lines, places each line and appends quads to the
 * per-page arrays in info_. BuildMesh joins those arrays into mesh_, with one sub-mesh per page.
 * All stages share info_, so an edit to it reaches the mesh only through UpdateVertexData and is
 * lost at the next layout. The remaining methods derive page materials and world-space geometry
 * from the component and its chain of parents.
 */
#include "engine/textmesh/TextMesh.h"

#include "engine/base/Numbers.h"
#include "engine/base/Utf8.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr float kItalicShear = 0.2f;  // x shift per unit of height above the baseline
constexpr float kBoldSpacing = 0.07f; // extra advance of bold characters, in ems

// The no-break space and the ideographic space count as spaces, so a line may break after either.
// '\n' is not included, which is why callers test for it separately.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0; }
// The ranges cover punctuation and full-width forms as well as ideographs, and wrapping may break
// on either side of such a character.
bool IsCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
glm::u8vec4 ToColor32(const glm::vec4& c) {
    // A colour from a project file may be NaN, which std::clamp lets through: saturated, it reads 0.
    auto ch = [](float v) { return Engine::RoundToInt<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The ranges follow one another without gaps and together cover the whole text. Text that ends in
// '\n' gets a last range with first == end.
struct LineRange {
    int first, end; // [first, end), a closing '\n' included
    bool wrapped;   // ended by wrapping, not by '\n' or the end of the text
};
} // namespace

// Finds the four vertices of character i. Info() hands out mutable arrays, so each index and array
// size is checked again here. On nullptr firstVertex is left untouched. The pointer leads into
// meshInfo, which Layout rebuilds, so don't keep it across a layout.
TextMeshInfo* TextInfo::Quad(int i, int& firstVertex) {
    if (i < 0 || i >= static_cast<int>(characterInfo.size())) return nullptr;
    const TextCharacterInfo& c = characterInfo[static_cast<size_t>(i)];
    const int m = c.materialReferenceIndex;
    if (!c.isVisible || m < 0 || m >= static_cast<int>(meshInfo.size())) return nullptr;
    TextMeshInfo& mesh = meshInfo[static_cast<size_t>(m)];
    if (c.vertexIndex < 0 || c.vertexIndex + 4 > mesh.VertexCount() ||
        c.vertexIndex + 4 > static_cast<int>(mesh.colors32.size()) ||
        c.vertexIndex + 4 > static_cast<int>(mesh.uvs0.size()))
        return nullptr;
    firstVertex = c.vertexIndex;
    return &mesh;
}

// Info() is fresh afterwards, but mesh_ keeps its earlier geometry until BuildMesh runs.
void TextMesh::ComputeLayout() { Layout(); }

// Layout must come first, because BuildMesh reads only what info_ holds.
void TextMesh::ForceMeshUpdate() {
    Layout();
    BuildMesh();
}

// Skips Layout on purpose of keeping edits: a new layout would overwrite the vertices changed
// through Info().
void TextMesh::UpdateVertexData() { BuildMesh(); }

// Works in passes: advances, line ranges, vertical placement, then characters and quads line by
// line, and words last. Wrapping needs the advances, and centring the block needs the final number
// of lines.
void TextMesh::Layout() {
    info_.Clear();
    const std::u32string chars = Utf8::Decode(text);
    const int n = static_cast<int>(chars.size());
    info_.characterCount = n;
    info_.characterInfo.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        info_.characterInfo[static_cast<size_t>(i)].character = chars[static_cast<size_t>(i)];
        info_.characterInfo[static_cast<size_t>(i)].index = i;
    }
    // At least one entry exists even without a font, so meshInfo[0] can be read below and the mesh
    // gets a sub-mesh.
    info_.meshInfo.resize(static_cast<size_t>(std::max(1, font ? font->PageCount() : 0)));
    // On this early return the characters have their code and index, but there are no lines, words
    // or quads. The size test also protects the division below.
    if (!font || n == 0 || font->Settings().samplingPointSize <= 0) return;

    const FontAssetSettings& fs = font->Settings();
    const FaceMetrics& fm = font->Metrics();
    // Scales font measurements taken at the sampling size to world units: with fontSize 2 and a
    // sampling size of 90, an advance of 45 becomes 1.0.
    const float s = fontSize / static_cast<float>(fs.samplingPointSize);
    const float pad = static_cast<float>(fs.padding);
    const bool bold = fontStyle == TextFontStyle::Bold;
    // With fontSize 2, a characterSpacing of 10 gives 0.2, and bold adds 0.14 to make 0.34.
    const float spacing = characterSpacing * 0.01f * fontSize + (bold ? kBoldSpacing * fontSize : 0.0f);
    const AtlasGlyph* space = font->Glyph(U' ');
    const float spaceAdvance = space ? space->advance * s : 0.25f * fontSize;

    // Advances are computed once and shared by wrapping, width measurement and placement, so the
    // three agree. Line breaks and characters without a glyph keep 0. A tab is a fixed four spaces
    // wide, not a jump to a tab stop.
    std::vector<float> adv(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        const char32_t c = chars[static_cast<size_t>(i)];
        if (c == U'\n') continue;
        if (c == U'\t') {
            adv[static_cast<size_t>(i)] = 4.0f * spaceAdvance + spacing;
            continue;
        }
        const AtlasGlyph* g = font->Glyph(c);
        adv[static_cast<size_t>(i)] = g ? g->advance * s + spacing : 0.0f;
    }

    const float left = -RectSize.x * 0.5f + margin.x, right = RectSize.x * 0.5f - margin.z;
    const float top = RectSize.y * 0.5f - margin.y, bottom = -RectSize.y * 0.5f + margin.w;
    const float innerW = right - left;

    // Greedy word wrap: break before the last word that began on the line, before a CJK
    // character, after a slash (a long path breaks between its folders), or (for one long word)
    // before the character that overflows.
    auto breakBefore = [&](int k, int start) {
        // No break is offered before a space, so spaces stay at the end of the line they follow.
        // The k <= start test prevents empty lines and keeps the look at k - 1 in range.
        if (k <= start || IsSpace(chars[static_cast<size_t>(k)])) return false;
        const char32_t prev = chars[static_cast<size_t>(k) - 1];
        return IsSpace(prev) || IsCJK(prev) || IsCJK(chars[static_cast<size_t>(k)]) || prev == U'/' || prev == U'\\';
    };
    std::vector<LineRange> lines;
    int start = 0, lastBreak = -1;
    float pen = 0;
    for (int i = 0; i < n; ++i) {
        const char32_t c = chars[static_cast<size_t>(i)];
        if (c == U'\n') {
            lines.push_back({start, i + 1, false});
            start = i + 1;
            pen = 0;
            lastBreak = -1;
            continue;
        }
        // Recorded before the overflow test, so the overflowing character can itself begin the
        // next line.
        if (breakBefore(i, start)) lastBreak = i;
        const AtlasGlyph* g = font->Glyph(c);
        // The ink edge decides, not the advance, so letter spacing after the last character cannot
        // force a wrap.
        const float inkRight = pen + (g && !IsSpace(c) ? (g->bearingX + g->width) * s : 0.0f);
        // i > start leaves at least one character on each line however narrow the box is, and the
        // small tolerance absorbs rounding.
        if (!IsSpace(c) && i > start && inkRight > innerW + 1e-4f) {
            const int next = lastBreak > start ? lastBreak : i;
            lines.push_back({start, next, true});
            start = next;
            lastBreak = -1;
            pen = 0;
            // The characters between the break and i move to the new line, so the pen is measured
            // again from there. For "aa bb" with advances and ink of 1 and a width of 4, the last
            // b would end at 5: the line closes as [0, 3) and the pen restarts at 1, after the
            // first b.
            for (int k = start; k < i; ++k) {
                if (breakBefore(k, start)) lastBreak = k;
                pen += adv[static_cast<size_t>(k)];
            }
        }
        pen += adv[static_cast<size_t>(i)];
    }
    // Added even when empty, so a trailing '\n' adds a line to the block height.
    lines.push_back({start, n, false});

    const float asc = fm.ascender * s, desc = fm.descender * s;
    const float lineHeight = fm.lineHeight > 0 ? fm.lineHeight * s : asc - desc;
    const float blockH = asc - desc + static_cast<float>(lines.size() - 1) * lineHeight;
    // Centres the block vertically in the box inside the margins. With asc 0.8, desc -0.2,
    // lineHeight 1.2 and three lines, blockH is 3.4; around a centre of 0 the first baseline is
    // 0.9 and the last -1.5. Text that is too tall overflows equally at top and bottom.
    const float firstBaseline = (top + bottom) * 0.5f + blockH * 0.5f - asc;
    const int aw = fs.atlasWidth, ah = fs.atlasHeight;
    const glm::vec2 uvScale(1.0f / static_cast<float>(aw), 1.0f / static_cast<float>(ah));

    // Corners BL, TL, TR, BR of the vertex gradient (stored TL, TR, BL, BR).
    std::array<glm::u8vec4, 4> corner;
    for (int k = 0; k < 4; ++k) corner[static_cast<size_t>(k)] = ToColor32(glm::vec4(1.0f));
    if (enableVertexGradient) {
        corner = {ToColor32(colorGradient[2]), ToColor32(colorGradient[0]), ToColor32(colorGradient[1]),
                  ToColor32(colorGradient[3])};
    }
    // Takes corners in the order BL, TL, TR, BR, the same order as corner and uv, so the gradient
    // spans each quad rather than the whole text. Every array grows by four together, which keeps
    // a vertex index valid in all of them.
    auto addQuad = [&](int page, const glm::vec3(&p)[4], float u0, float u1, float vBottom, float vTop) {
        TextMeshInfo& m = info_.meshInfo[static_cast<size_t>(page)];
        const auto v = static_cast<std::uint32_t>(m.vertices.size());
        const glm::vec2 uv[4] = {{u0, vBottom}, {u0, vTop}, {u1, vTop}, {u1, vBottom}};
        for (int k = 0; k < 4; ++k) {
            m.vertices.push_back(p[k]);
            m.colors32.push_back(corner[static_cast<size_t>(k)]);
            m.uvs0.push_back(uv[k]);
            m.uvs2.emplace_back(s, bold ? 1.0f : 0.0f);
        }
        for (std::uint32_t t : {0u, 1u, 2u, 2u, 3u, 0u}) m.triangles.push_back(v + t);
    };

    for (size_t li = 0; li < lines.size(); ++li) {
        const LineRange& r = lines[li];
        const float baseline = firstBaseline - static_cast<float>(li) * lineHeight;
        // Trailing spaces are left out of the width, so they don't push centred or right-aligned
        // text aside. Starting one before the range gives a blank line a width of 0.
        int lastInk = r.first - 1; // last character that is neither a space nor the line break
        for (int i = r.first; i < r.end; ++i)
            if (!IsSpace(chars[static_cast<size_t>(i)]) && chars[static_cast<size_t>(i)] != U'\n') lastInk = i;
        float width = 0;
        int spaces = 0;
        for (int i = r.first; i <= lastInk; ++i) {
            width += adv[static_cast<size_t>(i)];
            if (IsSpace(chars[static_cast<size_t>(i)])) ++spaces;
        }
        if (lastInk >= r.first) width -= spacing; // no spacing after the last character

        float x0 = left, spaceExtra = 0, charExtra = 0;
        switch (alignment) {
        case TextAlignment::Left: break;
        case TextAlignment::Center: x0 = (left + right) * 0.5f - width * 0.5f; break;
        case TextAlignment::Right: x0 = right - width; break;
        case TextAlignment::Justified:
            // Only wrapped lines are stretched; the last line of a paragraph stays left-aligned.
            // With innerW 10 and width 8, four spaces gain 0.5 each; a line of five characters
            // without spaces gains 0.5 in each of its four gaps.
            if (r.wrapped && width < innerW) {
                if (spaces > 0) spaceExtra = (innerW - width) / static_cast<float>(spaces);
                else if (lastInk > r.first) charExtra = (innerW - width) / static_cast<float>(lastInk - r.first);
            }
            break;
        }

        TextLineInfo line;
        line.firstCharacterIndex = r.first;
        line.lastCharacterIndex = r.end - 1;
        line.characterCount = r.end - r.first;
        line.width = width + spaceExtra * static_cast<float>(spaces) +
                     (lastInk > r.first ? charExtra * static_cast<float>(lastInk - r.first) : 0.0f);
        line.baseline = baseline;
        line.ascender = baseline + asc;
        line.descender = baseline + desc;

        float x = x0;
        for (int i = r.first; i < r.end; ++i) {
            TextCharacterInfo& ci = info_.characterInfo[static_cast<size_t>(i)];
            const char32_t c = chars[static_cast<size_t>(i)];
            const AtlasGlyph* g = font->Glyph(c);
            ci.lineNumber = static_cast<int>(li);
            ci.origin = x;
            ci.baseLine = baseline;
            ci.ascender = baseline + asc;
            ci.descender = baseline + desc;
            ci.isVisible = g && g->w > 0 && !IsSpace(c) && c != U'\n';
            ci.materialReferenceIndex = 0;
            // For a character without a quad this is just a position in page 0; Quad rejects it
            // through isVisible.
            ci.vertexIndex = info_.meshInfo[0].VertexCount();
            if (g) {
                // This box encloses the ink alone, without the atlas padding that the quad adds
                // and without the italic slant.
                ci.bottomLeft = {x + g->bearingX * s, baseline + (g->bearingY - g->height) * s, 0.0f};
                ci.topRight = {x + (g->bearingX + g->width) * s, baseline + g->bearingY * s, 0.0f};
            } else {
                ci.bottomLeft = ci.topRight = {x, baseline, 0.0f};
            }
            if (ci.isVisible) {
                ci.materialReferenceIndex = g->page;
                // Read before addQuad, because the current count is where the new quad's first
                // vertex will land.
                ci.vertexIndex = info_.meshInfo[static_cast<size_t>(g->page)].VertexCount();
                // The atlas cell starts pad units outside the ink, so the quad does too. With
                // bearingX 5, pad 9, w 58 and s 0.01 it runs from x - 0.04 to x + 0.54.
                const float qx0 = x + (g->bearingX - pad) * s, qx1 = qx0 + static_cast<float>(g->w) * s;
                const float qy1 = baseline + (g->bearingY + pad) * s, qy0 = qy1 - static_cast<float>(g->h) * s;
                // The slant is measured from the baseline: a corner 1 above it moves 0.2 right and
                // one below it moves left. Advances are unaffected.
                const float shear = fontStyle == TextFontStyle::Italic ? kItalicShear : 0.0f;
                const glm::vec3 p[4] = {{qx0 + (qy0 - baseline) * shear, qy0, 0.0f},
                                        {qx0 + (qy1 - baseline) * shear, qy1, 0.0f},
                                        {qx1 + (qy1 - baseline) * shear, qy1, 0.0f},
                                        {qx1 + (qy0 - baseline) * shear, qy0, 0.0f}};
                // Atlas rows count from the top while v counts from the bottom, hence the flip. In
                // an atlas 1024 high, a cell at y 0 with h 64 spans v 0.9375 to 1.
                addQuad(g->page, p, static_cast<float>(g->x) * uvScale.x, static_cast<float>(g->x + g->w) * uvScale.x,
                        1.0f - static_cast<float>(g->y + g->h) * uvScale.y,
                        1.0f - static_cast<float>(g->y) * uvScale.y);
                ++line.visibleCharacterCount;
            }
            x += adv[static_cast<size_t>(i)];
            // Nothing is added from the last ink character on, so a justified line ends exactly at
            // the right edge.
            if (i < lastInk) x += IsSpace(c) ? spaceExtra : charExtra;
            ci.xAdvance = x;
        }

        const bool barred = fontStyle == TextFontStyle::Underline || fontStyle == TextFontStyle::Strikethrough;
        // One bar spans the line's ink, and blank lines get none. Its quad follows the line's
        // characters in the page arrays and belongs to no character, so Quad does not return it.
        if (barred && lastInk >= r.first && font->Bar()) {
            const AtlasGlyph& b = *font->Bar();
            const float centre = baseline + (fontStyle == TextFontStyle::Underline
                                                 ? fm.underlineOffset
                                                 : fm.strikethroughOffset - fm.underlineThickness * 0.5f) *
                                                s;
            const float half = static_cast<float>(b.h) * s * 0.5f;
            const float bx0 = x0, bx1 = x0 + line.width;
            const glm::vec3 p[4] = {{bx0, centre - half, 0.0f},
                                    {bx0, centre + half, 0.0f},
                                    {bx1, centre + half, 0.0f},
                                    {bx1, centre - half, 0.0f}};
            // Only the bar's solid middle is stretched along the line.
            addQuad(b.page, p, (static_cast<float>(b.x) + pad) * uvScale.x,
                    (static_cast<float>(b.x) + pad + b.width) * uvScale.x,
                    1.0f - static_cast<float>(b.y + b.h) * uvScale.y, 1.0f - static_cast<float>(b.y) * uvScale.y);
        }
        info_.lineInfo.push_back(line);
    }

    // Words: runs of characters that are neither spaces nor line breaks.
    for (int i = 0; i < n;) {
        const char32_t c = chars[static_cast<size_t>(i)];
        if (IsSpace(c) || c == U'\n') {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && !IsSpace(chars[static_cast<size_t>(j) + 1]) && chars[static_cast<size_t>(j) + 1] != U'\n')
            ++j;
        info_.wordInfo.push_back({i, j, j - i + 1});
        i = j + 1;
    }
}

// Concatenates the page arrays into one vertex list, and shifts each page's indices by the number
// of vertices before it.
void TextMesh::BuildMesh() {

    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec4> colors, tangents;
    std::vector<glm::vec2> uvs;
    std::vector<std::vector<std::uint32_t>> subs;
    for (const TextMeshInfo& m : info_.meshInfo) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // Code editing Info() may leave the arrays with different lengths, so only vertices
        // present in all three are used.
        const size_t count = std::min({m.vertices.size(), m.colors32.size(), m.uvs0.size()});
        for (size_t k = 0; k < count; ++k) {
            vertices.push_back(m.vertices[k]);
            colors.push_back(glm::vec4(m.colors32[k]) / 255.0f);
            uvs.push_back(m.uvs0[k]);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
            tangents.emplace_back(-1.0f, 0.0f, 0.0f, 1.0f);
        }
        std::vector<std::uint32_t> tris;
        for (std::uint32_t t : m.triangles)
            if (t < count) tris.push_back(base + t);
        // Keeps the index count a multiple of three: 7 indices become 6.
        tris.resize(tris.size() / 3 * 3);
        subs.push_back(std::move(tris));
    }
    mesh_->Clear();
    mesh_->SetVertices(std::move(vertices));
    mesh_->SetColors(std::move(colors));
    mesh_->SetUVs(std::move(uvs));
    mesh_->SetNormals(std::move(normals));
    mesh_->SetTangents(std::move(tangents));
    // Pages without quads still get a sub-mesh, so sub-mesh k always matches PageMaterial(k).
    mesh_->SetSubMeshCount(static_cast<int>(std::max<size_t>(1, subs.size())));
    for (size_t k = 0; k < subs.size(); ++k) mesh_->SetIndices(std::move(subs[k]), static_cast<int>(k));
}

// Each call makes a new copy, so fontMaterial itself is not changed, and copies made earlier don't
// follow later changes of style or font. If the page has no texture, the copy keeps the "_MainTex"
// it came with.
std::shared_ptr<Material> TextMesh::PageMaterial(int page) const {
    if (!fontMaterial) return nullptr;
    auto m = std::make_shared<Material>(*fontMaterial);
    if (font) {
        if (auto tex = font->PageTexture(page)) m->SetTexture("_MainTex", tex);
        m->SetFloat("_GradientScale", static_cast<float>(font->Settings().padding));
        m->SetFloat("_TextureWidth", static_cast<float>(font->Settings().atlasWidth));
        m->SetFloat("_TextureHeight", static_cast<float>(font->Settings().atlasHeight));
    }
    m->SetFloat("_WeightBold", fontStyle == TextFontStyle::Bold ? 1.0f : 0.0f);
    return m;
}

// Uses the full rectangle, without the margins. Without an owner, local space counts as world
// space.
std::array<glm::vec3, 4> TextMesh::WorldCorners() const {
    const glm::mat4 m = Owner() ? Owner()->LocalToWorldMatrix() : glm::mat4(1.0f);
    const float w = RectSize.x * 0.5f, h = RectSize.y * 0.5f;
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(-w, -h), at(-w, h), at(w, h), at(w, -h)};
}

glm::vec3 TextMesh::LossyScale() const {
    glm::vec3 s(1.0f);
    // Multiplies axis by axis and ignores rotations between the levels.
    for (const SceneObject* o = Owner(); o; o = o->Parent()) s *= o->LocalScale();
    return s;
}

glm::vec3 TextMesh::TransformDirection(const glm::vec3& d) const {
    glm::quat r(1.0f, 0.0f, 0.0f, 0.0f);
    // Each parent is multiplied on the left, so the object's own rotation acts first and the
    // root's last.
    for (const SceneObject* o = Owner(); o; o = o->Parent()) r = o->LocalRotation() * r;
    return r * d;
}

} // namespace Engine
