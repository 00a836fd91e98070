/*
 * Turns Markdown into a stack of Label objects and reports clicks on links. SetMarkdown runs md4c,
 * whose callbacks fill a ParseState with a flat list of blocks, each holding text and the runs for
 * its links and code. It then makes one child label per block and keeps the link ranges in links_.
 * A click is matched to those ranges by character index, and the target found goes to onLink.
 */
#include "engine/ui/MarkdownText.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/base/Utf8.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"

#include <md4c.h>

namespace Engine::UI {

struct MarkdownText::Block {
    int heading = 0; // 1..6, 0 for body text
    bool listItem = false;
    bool code = false;
    // Kept as code points, so run positions match the indices that Label uses for colour runs and
    // carets.
    std::u32string text;
    struct Run {
        int first, end;
        std::string href; // empty for code
    };
    std::vector<Run> runs;
};

namespace {

struct ParseState {
    std::vector<MarkdownText::Block> blocks;
    bool open = false;
    int listDepth = 0;
    std::vector<std::pair<int, std::string>> spans; // start and href of open links/code spans
    // Text or a span that arrives with no open block starts a body block. The reference is good
    // only until another block is added, since the vector may move its contents.
    MarkdownText::Block& current() {
        if (!open) {
            blocks.emplace_back();
            open = true;
        }
        return blocks.back();
    }
};

// Returning 0 tells md4c to carry on; any other value would abort the parse. The detail pointer's
// type depends on the block type, so it is cast only after that check.
int enterBlock(MD_BLOCKTYPE type, void* detail, void* user) {
    auto& s = *static_cast<ParseState*>(user);
    switch (type) {
    case MD_BLOCK_UL:
    case MD_BLOCK_OL: ++s.listDepth; break;
    case MD_BLOCK_H:
    case MD_BLOCK_P:
    case MD_BLOCK_LI:
    case MD_BLOCK_CODE: {
        if (s.open && type != MD_BLOCK_P) s.open = false;
        if (type == MD_BLOCK_P && s.open && s.blocks.back().listItem) break; // a list item's paragraph
        s.open = false;
        MarkdownText::Block& b = s.current();
        if (type == MD_BLOCK_H) b.heading = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
        if (type == MD_BLOCK_LI) {
            b.listItem = true;
            // Two spaces per level below the first, then the bullet: depth 2 gives two spaces in
            // front. The prefix is part of the text, so later span positions count it.
            b.text = std::u32string(static_cast<size_t>(std::max(0, s.listDepth - 1)) * 2, U' ') + U"\u2022 ";
        }
        b.code = type == MD_BLOCK_CODE;
        break;
    }
    default: break;
    }
    return 0;
}

int leaveBlock(MD_BLOCKTYPE type, void*, void* user) {
    auto& s = *static_cast<ParseState*>(user);
    if (type == MD_BLOCK_UL || type == MD_BLOCK_OL) --s.listDepth;
    // A paragraph inside a list item leaves the block open, because the item itself closes it.
    if (type == MD_BLOCK_H || type == MD_BLOCK_LI || type == MD_BLOCK_CODE ||
        (type == MD_BLOCK_P && !(s.open && s.blocks.back().listItem)))
        s.open = false;
    // md4c ends each code line with a newline; dropping the last one keeps the label from being a
    // blank line too tall.
    if (type == MD_BLOCK_CODE && !s.blocks.empty() && !s.blocks.back().text.empty() &&
        s.blocks.back().text.back() == U'\n')
        s.blocks.back().text.pop_back();
    return 0;
}

int enterSpan(MD_SPANTYPE type, void* detail, void* user) {
    auto& s = *static_cast<ParseState*>(user);
    const int at = static_cast<int>(s.current().text.size());
    if (type == MD_SPAN_A) {
        const MD_ATTRIBUTE& href = static_cast<MD_SPAN_A_DETAIL*>(detail)->href;
        // Copied by length, since md4c strings are not zero-terminated.
        s.spans.emplace_back(at, std::string(href.text ? href.text : "", href.size));
    } else if (type == MD_SPAN_CODE) {
        s.spans.emplace_back(at, "");
    }
    return 0;
}

// Spans nest, so the last one opened is the one closing. In "see `x` now" the code span opens at 4
// and ends at 5, giving the run [4, 5). Other span types, such as emphasis, leave only their text.
int leaveSpan(MD_SPANTYPE type, void*, void* user) {
    auto& s = *static_cast<ParseState*>(user);
    if ((type == MD_SPAN_A || type == MD_SPAN_CODE) && !s.spans.empty()) {
        auto [first, href] = s.spans.back();
        s.spans.pop_back();
        MarkdownText::Block& b = s.current();
        b.runs.push_back({first, static_cast<int>(b.text.size()), href});
    }
    return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR* t, MD_SIZE size, void* user) {
    auto& s = *static_cast<ParseState*>(user);
    MarkdownText::Block& b = s.current();
    if (type == MD_TEXT_BR) b.text += U'\n';
    else if (type == MD_TEXT_SOFTBR) b.text += U' ';
    else if (type == MD_TEXT_NULLCHAR) b.text += U'\uFFFD';
    else b.text += Utf8::Decode(std::string_view(t, size));
    return 0;
}

} // namespace

bool MarkdownText::SetMarkdown(const std::string& markdown) {
    source_ = markdown;
    // The entries hold pointers to the child labels, so they go before those labels are destroyed.
    links_.clear();
    for (SceneObject* c : Owner()->Children()) SceneObject::DestroyImmediate(c);
    if (!Owner()->GetComponent<Graphic>()) Owner()->AddComponent<Image>()->color = glm::vec4(0.0f); // takes the clicks
    // Layout components are added only on an object with no vertical group yet, so later calls
    // keep the present settings, spacing included.
    if (!Owner()->GetComponent<VerticalLayoutGroup>()) {
        auto* layout = Owner()->AddComponent<VerticalLayoutGroup>();
        layout->childForceExpandHeight = false;
        layout->spacing = paragraphSpacing;
        Owner()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    }

    ParseState state;
    MD_PARSER parser{};
    parser.flags = MD_FLAG_PERMISSIVEAUTOLINKS | MD_FLAG_NOHTML;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = text;
    const bool ok = md_parse(markdown.data(), static_cast<MD_SIZE>(markdown.size()), &parser, &state) == 0;
    if (!ok) {
        Log::Warning("markdown could not be parsed; shown as plain text");
        // Drops any blocks gathered before the failure, so the source appears once, as a single
        // body block.
        state.blocks.assign(1, Block{});
        state.blocks[0].text = Utf8::Decode(markdown);
    }
    static const float headingScale[7] = {1.0f, 1.6f, 1.35f, 1.15f, 1.05f, 1.0f, 1.0f};
    for (size_t i = 0; i < state.blocks.size(); ++i) {
        const Block& b = state.blocks[i];
        SceneObject* o = CreateUiObject("Block " + std::to_string(i), Owner());
        auto* label = o->AddComponent<Label>();
        label->customFont = font;
        label->SetText(Utf8::Encode(b.text));
        // Index 0 is body text; a level 2 heading at font size 14 becomes 14 * 1.35 = 18.9.
        label->fontSize = fontSize * headingScale[std::clamp(b.heading, 0, 6)];
        label->bold = b.heading > 0;
        label->color = b.code ? codeColor : textColor;
        label->verticalAlignment = VAlign::Top;
        for (const Block::Run& r : b.runs) {
            label->colorRuns.push_back({r.first, r.end, r.href.empty() ? codeColor : linkColor});
            if (!r.href.empty()) links_.push_back({label, r.first, r.end, r.href});
        }
    }
    return ok;
}

std::string MarkdownText::LinkAt(glm::vec2 screen) const {
    for (const LinkRange& l : links_) {
        if (!l.label->Rect()->ContainsScreenPoint(screen)) continue;
        glm::vec2 local;
        l.label->Rect()->ScreenToLocal(screen, local);
        // For a link over [4, 8), indices 4 to 8 count as hits: the right half of its last
        // character, 7, is nearest to gap 8.
        const int i = l.label->CharacterIndexAt(local);
        // The gap nearest the point: the character on either side of it may be the one hit.
        if ((i >= l.first && i < l.end) || (i - 1 >= l.first && i - 1 < l.end && i > l.first)) return l.href;
    }
    return "";
}

// Labels switch off raycastTarget, so a click on the text reaches the graphic on this object
// instead. A click beside every link yields an empty string and invokes nothing.
void MarkdownText::OnPointerClick(PointerEventData& e) {
    const std::string href = LinkAt(e.position);
    if (!href.empty()) onLink.Invoke(href);
}

} // namespace Engine::UI
