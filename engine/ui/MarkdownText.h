#pragma once
// Markdown shown as stacked labels (md4c parses it): headings in bold at larger sizes, paragraphs
// and list items wrapped to the width, inline code and links coloured; a click on a link calls
// `onLink` with its address. The object's height follows the text (a vertical layout inside).
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiEvent.h"

#include <string>
#include <vector>

namespace Engine::UI {

class MarkdownText : public Behaviour, public IPointerClickHandler {
public:
    float fontSize = 14.0f;
    glm::vec4 textColor{0.92f, 0.92f, 0.92f, 1.0f};
    glm::vec4 linkColor{0.35f, 0.62f, 1.0f, 1.0f};
    glm::vec4 codeColor{0.95f, 0.75f, 0.45f, 1.0f};
    float paragraphSpacing = 8.0f;
    // The face the labels are set in; none: the UI faces. Takes effect at the next SetMarkdown.
    std::shared_ptr<FontAsset> font;
    UiEvent<const std::string&> onLink;

    // Rebuilds the labels; false when the markdown could not be parsed (the text is shown plain).
    bool SetMarkdown(const std::string& markdown);
    const std::string& Markdown() const { return source_; }
    // The link under a screen point ("" when none).
    std::string LinkAt(glm::vec2 screen) const;

    void OnPointerClick(PointerEventData& e) override;

    struct Block; // a parsed paragraph, heading or list item

private:
    std::string source_;
    struct LinkRange {
        Label* label;
        int first, end; // code points
        std::string href;
    };
    std::vector<LinkRange> links_;
};

} // namespace Engine::UI
