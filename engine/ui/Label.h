#pragma once
// A text label on the signed-distance text facility: font size in canvas units, bold, colour,
// horizontal and vertical alignment, word wrap inside the rect (or one line), and the preferred
// width and height of its text, which layout groups and fitters read.
#include "engine/textmesh/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

#include <memory>
#include <string>

namespace Engine::UI {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Characters [first, end) (code points) drawn in their own colour (links, code).
struct TextColorRun {
    int first = 0, end = 0;
    glm::vec4 color{1.0f};
};

class Label : public Graphic, public ILayoutElement {
public:
    Label() { raycastTarget = false; }

    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }
    // The text drawn: the text, or with `ellipsis` the part of it that fits and "…".
    const std::string& ShownText() const;
    float fontSize = 14.0f;
    bool bold = false;
    HAlign alignment = HAlign::Left;
    VAlign verticalAlignment = VAlign::Middle;
    bool wrap = true;
    // One line (no wrap) wider than the rect is cut and ends in an ellipsis.
    bool ellipsis = false;
    std::vector<TextColorRun> colorRuns;
    // A face of its own (a font row's sample) in place of the UI faces; none: the UI faces.
    std::shared_ptr<FontAsset> customFont;

    // The text's natural size: one line as wide as it needs (no wrap) / its height wrapped at the
    // current width.
    float PreferredWidth() const override;
    float PreferredHeight() const override;
    // The size the text needs when wrapped at `width` (no wrapping when width <= 0).
    glm::vec2 MeasureText(float width) const;

    // The character index nearest a point of this rect (caret placement) and the local caret
    // position of index i (the pen at the left of the character, on its line's middle).
    int CharacterIndexAt(glm::vec2 local) const;
    glm::vec2 CaretPosition(int index, float* lineHeight = nullptr) const;
    int CharacterCount() const;

    void PopulateMesh(UiMeshBuilder& out) override;

private:
    // Lays the text out inside the current rect when something changed.
    const TextInfo& Layout() const;
    float AlignShift() const; // x offset of the laid-out text in the rect
    // A text mesh laid out in a box, redone only when an input changed.
    struct Laid {
        std::shared_ptr<TextMesh> mesh;
        std::string text;
        float w = -1, h = -1, size = -1;
        int style = -1;
    };
    TextMesh& LayOut(Laid& slot, const std::string& text, float width, float height) const;
    std::string text_;
    struct Cut {
        std::string text, shown;
        float w = -1, size = -1;
        bool bold = false;
    };
    mutable Cut cut_;
    mutable Laid measuredCut_;
    mutable Laid drawn_, measuredLine_, measuredWrapped_; // one cache per question asked
    mutable std::shared_ptr<FontAsset> font_;
    mutable std::string fontFor_;
    mutable bool fontBold_ = false;
};

} // namespace Engine::UI
