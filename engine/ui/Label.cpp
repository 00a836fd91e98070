/*
 * Lays out a string with a font, draws it as textured quads and tells where its characters stand.
 * Drawing, caret placement and hit testing start with Layout, which hands ShownText (the text, cut
 * to fit if asked) to LayOut; that recomputes a cached mesh when one of its inputs has changed.
 * Measuring uses slots other than drawn_, so it does not disturb the drawn layout. The mesh is
 * centred on the rect, and PopulateMesh, CaretPosition and CharacterIndexAt must apply the same
 * shifts, or carets and presses would miss the drawn glyphs.
 */
#include "engine/ui/Label.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UiFonts.h"

#include <cmath>
#include <limits>

namespace Engine::UI {
namespace {
constexpr float kUnbounded = 1e5f; // the width of a box that never wraps
}

void Label::SetText(const std::string& text) {
    // InputField sets its label on each redraw; the early return keeps that from marking the
    // canvas dirty.
    if (text == text_) return;
    text_ = text;
    Canvas::MarkDirty();
}

TextMesh& Label::LayOut(Laid& slot, const std::string& text, float width, float height) const {
    if (!slot.mesh) slot.mesh = std::make_shared<TextMesh>();
    TextMesh& m = *slot.mesh;
    const int style = bold ? 1 : 0;
    // The face for this text, chosen again only when the text or the weight changes.
    if (fontFor_ != text_ || fontBold_ != bold || !font_) {
        // Chosen for the whole text_, not for `text`, so the shortened candidates that ShownText
        // measures use the same face as the full string.
        font_ = UiFonts::For(text_, bold);
        fontFor_ = text_;
        fontBold_ = bold;
    }
    const std::shared_ptr<FontAsset>& font = customFont ? customFont : font_;
    if (m.font != font || slot.text != text || slot.w != width || slot.h != height || slot.size != fontSize ||
        slot.style != style || m.alignment != static_cast<TextAlignment>(alignment)) {
        if (font) font->TryAddCharacters(text);
        m.font = font;
        m.text = text;
        m.fontSize = fontSize;
        // A real bold face needs no synthetic weight or spacing.
        m.fontStyle = bold && !UiFonts::HasBoldFace() ? TextFontStyle::Bold : TextFontStyle::Normal;
        m.alignment = static_cast<TextAlignment>(alignment);
        m.RectSize = {width, height};
        m.ComputeLayout();
        slot = {slot.mesh, text, width, height, fontSize, style};
    }
    return m;
}

// Reads drawn_.w, so Layout must have run first. With a rect 200 wide and a box of 100000, Left
// gives 49900: the line's start moves from -50000 to -100, the rect's left edge.
float Label::AlignShift() const {
    // An unwrapped line is laid out in a very wide box centred on the rect: move it to the rect's
    // left or right edge as aligned.
    const float w = RectOf(Owner())->Rect().width;
    if (drawn_.w == w) return 0.0f;
    if (alignment == HAlign::Left) return (drawn_.w - w) * 0.5f;
    if (alignment == HAlign::Right) return -(drawn_.w - w) * 0.5f;
    return 0.0f;
}

const TextInfo& Label::Layout() const {
    const UiRect r = RectOf(Owner())->Rect();
    return LayOut(drawn_, ShownText(), wrap ? r.width : kUnbounded, r.height).Info();
}

namespace {
glm::vec2 extent(const TextInfo& info) {
    if (info.lineInfo.empty() || info.characterCount == 0) return glm::vec2(0.0f);
    float w = 0;
    for (const auto& l : info.lineInfo) w = std::fmax(w, l.width);
    return {w, info.lineInfo.front().ascender - info.lineInfo.back().descender};
}
} // namespace

const std::string& Label::ShownText() const {
    if (!ellipsis || wrap) return text_;
    const float w = RectOf(Owner())->Rect().width;
    if (cut_.text == text_ && cut_.w == w && cut_.size == fontSize && cut_.bold == bold) return cut_.shown;
    // `shown` starts as the whole text, which the early return below hands back when nothing needs
    // cutting.
    cut_ = {text_, text_, w, fontSize, bold};
    auto width = [this](const std::string& t) {
        return extent(LayOut(measuredCut_, t, kUnbounded, fontSize * 2).Info()).x;
    };
    if (w <= 0 || width(text_) <= w) return cut_.shown;
    // font_ has been chosen by now, because the width call above went through LayOut.
    const FontAsset* font = customFont ? customFont.get() : font_.get();
    const std::string mark = font && font->MissingCharacters("\u2026").empty() ? "\u2026" : "...";
    // Cut between characters, never inside one: the longest start that fits with the mark.
    std::vector<size_t> ends;
    // Collects the byte offsets where characters end, skipping UTF-8 continuation bytes
    // (10xxxxxx): "aé" is three bytes long and gives 1 and 3.
    for (size_t i = 1; i <= text_.size(); ++i)
        if (i == text_.size() || (static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ends.push_back(i);
    auto candidate = [&](size_t n) {
        std::string t = text_.substr(0, n == 0 ? 0 : ends[n - 1]);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t + mark;
    };
    // Searches for the largest number of characters that fits, taking the width to grow with the
    // number. mid rounds up so that lo = mid makes progress: with lo 3 and hi 4, rounding down
    // would try 3 forever. If nothing fits, lo stays 0 and the mark stands alone.
    size_t lo = 0, hi = ends.size();
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (width(candidate(mid)) <= w) lo = mid;
        else hi = mid - 1;
    }
    cut_.shown = candidate(lo);
    return cut_.shown;
}

glm::vec2 Label::MeasureText(float width) const {
    // Measured in a mesh of its own so the drawn layout stays cached.
    return width > 0 ? extent(LayOut(measuredWrapped_, text_, width, fontSize * 2).Info())
                     : extent(LayOut(measuredLine_, text_, kUnbounded, fontSize * 2).Info());
}

// Rounded up, so a box of this size is not a fraction too narrow for its text.
float Label::PreferredWidth() const { return std::ceil(MeasureText(0).x); }
float Label::PreferredHeight() const {
    // A wrapped height depends on the rect's present width, so the width has to be settled first.
    const float w = wrap ? RectOf(Owner())->Rect().width : 0;
    if (text_.empty()) return std::ceil(fontSize * 1.36f); // one empty line keeps its height
    return std::ceil(MeasureText(w).y);
}

int Label::CharacterCount() const { return Layout().characterCount; }

glm::vec2 Label::CaretPosition(int index, float* lineHeight) const {
    const TextInfo& info = Layout();
    const UiRect r = RectOf(Owner())->Rect();
    const float dy = r.Center().y; // the mesh is centred on the rect
    float vshift = 0;
    const glm::vec2 e = extent(info);
    // Half the free height moves the centred text to an edge: a text 20 high in a rect 100 high
    // goes up by 40 for Top.
    if (verticalAlignment == VAlign::Top) vshift = (r.height - e.y) * 0.5f;
    if (verticalAlignment == VAlign::Bottom) vshift = -(r.height - e.y) * 0.5f;
    const float cx = r.Center().x + AlignShift();
    if (info.characterInfo.empty()) {
        float x = alignment == HAlign::Left ? r.x : alignment == HAlign::Right ? r.x + r.width : r.Center().x;
        if (lineHeight) *lineHeight = fontSize * 1.2f;
        return {x, dy + vshift};
    }
    const int n = static_cast<int>(info.characterInfo.size());
    // An index at or past the end has no character of its own and takes the right edge of the last
    // one.
    const bool after = index >= n;
    const TextCharacterInfo& c = info.characterInfo[static_cast<size_t>(std::clamp(index, 0, n - 1))];
    if (lineHeight) *lineHeight = c.ascender - c.descender;
    const float x = (after ? c.xAdvance : c.origin);
    return {x + cx, (c.ascender + c.descender) * 0.5f + dy + vshift};
}

int Label::CharacterIndexAt(glm::vec2 local) const {
    const TextInfo& info = Layout();
    const int n = static_cast<int>(info.characterInfo.size());
    if (n == 0) return 0;
    const UiRect r = RectOf(Owner())->Rect();
    // Takes back the shifts that CaretPosition adds, bringing the point into the mesh's own space.
    glm::vec2 p = local - r.Center() - glm::vec2(AlignShift(), 0.0f);
    const glm::vec2 e = extent(info);
    if (verticalAlignment == VAlign::Top) p.y -= (r.height - e.y) * 0.5f;
    if (verticalAlignment == VAlign::Bottom) p.y += (r.height - e.y) * 0.5f;
    // The line under the point (the nearest one above or below the text), then the nearest gap.
    int line = 0;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < info.lineInfo.size(); ++i) {
        const auto& l = info.lineInfo[i];
        const float d = p.y > l.ascender ? p.y - l.ascender : p.y < l.descender ? l.descender - p.y : 0.0f;
        if (d < best) {
            best = d;
            line = static_cast<int>(i);
        }
    }
    int bestIndex = 0;
    best = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
        const auto& c = info.characterInfo[static_cast<size_t>(i)];
        if (c.lineNumber != line) continue;
        // A line break offers just the gap before it, so a press beyond the end of the line lands
        // before the break and not on the next line.
        if (c.character == U'\n') {
            if (std::fabs(p.x - c.origin) < best) bestIndex = i;
            break;
        }
        // Other characters offer the gaps at both edges: if character 2 spans 10 to 20, a point at
        // 16 is nearer the right edge and gives 3.
        const float d0 = std::fabs(p.x - c.origin), d1 = std::fabs(p.x - c.xAdvance);
        if (d0 < best) {
            best = d0;
            bestIndex = i;
        }
        if (d1 < best) {
            best = d1;
            bestIndex = i + 1;
        }
    }
    return bestIndex;
}

void Label::PopulateMesh(UiMeshBuilder& out) {
    Layout();
    if (!drawn_.mesh || !drawn_.mesh->font) return;
    TextInfo& info = drawn_.mesh->Info();
    const UiRect r = Rect()->Rect();
    const glm::vec2 e = extent(info);
    glm::vec2 shift = r.Center() + glm::vec2(AlignShift(), 0.0f);
    if (verticalAlignment == VAlign::Top) shift.y += (r.height - e.y) * 0.5f;
    if (verticalAlignment == VAlign::Bottom) shift.y -= (r.height - e.y) * 0.5f;
    FontAsset& font = *drawn_.mesh->font;
    const float spread = static_cast<float>(font.Settings().padding);
    // Goes with the fontStyle chosen in LayOut: glyphs are thickened only where no real bold face
    // exists.
    const float dilate = bold && !UiFonts::HasBoldFace() ? 0.25f : 0.0f;
    std::vector<std::shared_ptr<Texture>> pages(info.meshInfo.size());
    for (const TextCharacterInfo& c : info.characterInfo) {
        int v0 = 0;
        const TextMeshInfo* m = c.isVisible ? info.Quad(c.index, v0) : nullptr;
        if (!m) continue;
        const auto page = static_cast<size_t>(c.materialReferenceIndex);
        if (!pages[page]) pages[page] = font.PageTexture(c.materialReferenceIndex);
        UiQuad q;
        for (size_t k = 0; k < 4; ++k) {
            q.pos[k] = glm::vec2(m->vertices[static_cast<size_t>(v0) + k]) + shift;
            q.uv[k] = m->uvs0[static_cast<size_t>(v0) + k];
        }
        q.color = color;
        // Where runs overlap, the later one wins. Its alpha is multiplied by the label's, so
        // fading the label fades its runs too: 0.5 and 0.5 give 0.25.
        for (const TextColorRun& run : colorRuns)
            if (c.index >= run.first && c.index < run.end)
                q.color = glm::vec4(glm::vec3(run.color), run.color.a * color.a);
        q.texture = pages[page];
        q.kind = UiTextureKind::Distance;
        q.distanceScale = spread;
        q.dilate = dilate;
        out.AddQuad(q);
    }
}

} // namespace Engine::UI
