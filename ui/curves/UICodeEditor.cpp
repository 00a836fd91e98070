/*
 * Pairs a multi-line input field with a gutter label and keeps line numbers and token colours in
 * step with the text. An edit in the field runs the value-changed listener, which renumbers the
 * gutter and then calls OnChanged; it does not recolour the tokens. SetText and SetTheme go
 * through Refresh, which renumbers and, when asked, tokenizes the text and hands coloured runs to
 * the field's text label. The field holds the text, so the editor keeps no copy of its own.
 */
#include "ui/curves/UICodeEditor.h"

#include "engine/base/Utf8.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiControls.h"
#include "ui/curves/ScriptColoring.h"

#include <algorithm>

namespace Quorvel::UI {

using Engine::UI::RectOf;

CodeTheme CodeTheme::Dark() {
    // The values are matched to the struct's fields by position, from background and text through
    // to lineNumber and errorLine. A field added in the middle would shift the colours after it,
    // in both themes.
    return {{0.09f, 0.095f, 0.11f, 1.0f}, {0.88f, 0.89f, 0.91f, 1.0f}, {0.80f, 0.52f, 0.95f, 1.0f},
            {0.98f, 0.72f, 0.42f, 1.0f},  {0.60f, 0.85f, 0.55f, 1.0f}, {0.50f, 0.53f, 0.58f, 1.0f},
            {0.45f, 0.78f, 0.95f, 1.0f},  {0.45f, 0.47f, 0.52f, 1.0f}, {1.0f, 0.30f, 0.30f, 1.0f}};
}

CodeTheme CodeTheme::Light() {
    return {{0.97f, 0.97f, 0.96f, 1.0f}, {0.12f, 0.13f, 0.15f, 1.0f}, {0.55f, 0.18f, 0.70f, 1.0f},
            {0.75f, 0.35f, 0.05f, 1.0f}, {0.15f, 0.50f, 0.15f, 1.0f}, {0.50f, 0.52f, 0.55f, 1.0f},
            {0.10f, 0.40f, 0.70f, 1.0f}, {0.55f, 0.56f, 0.60f, 1.0f}, {0.85f, 0.10f, 0.10f, 1.0f}};
}

UICodeEditor* UICodeEditor::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("CodeEditor", parent);
    auto* bkg = o->AddComponent<Engine::UI::Image>();
    auto* e = o->AddComponent<UICodeEditor>();
    e->Bkg = bkg;
    Engine::SceneObject* gutter = Engine::UI::CreateUiObject("LineNumbers", o);
    Engine::UI::RectTransform* gr = RectOf(gutter);
    gr->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    gr->SetPivot({0.0f, 1.0f});
    gr->SetOffsetMin({0.0f, 8.0f});
    gr->SetOffsetMax({GutterWidth - 8.0f, -10.0f}); // level with the field's text area (inset 2)
    e->LineNumbers = gutter->AddComponent<Engine::UI::Label>();
    // Font size, top alignment and the lack of wrapping match the code text below, so number n
    // stays beside line n.
    e->LineNumbers->fontSize = FontSize;
    e->LineNumbers->alignment = Engine::UI::HAlign::Right;
    e->LineNumbers->verticalAlignment = Engine::UI::VAlign::Top;
    e->LineNumbers->wrap = false;

    e->Input = Engine::UI::UiControls::CreateInputField(o, "Code");
    Engine::UI::RectTransform* ir = RectOf(e->Input->Owner());
    ir->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    ir->SetOffsetMin({GutterWidth, 8.0f});
    ir->SetOffsetMax({-8.0f, -8.0f});
    e->Input->lineType = Engine::UI::InputField::LineType::MultiLineNewline;
    if (auto* fieldBkg = e->Input->Owner()->GetComponent<Engine::UI::Image>())
        fieldBkg->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.0f);
    if (Engine::UI::Label* t = e->Input->textComponent) {
        t->fontSize = FontSize;
        t->alignment = Engine::UI::HAlign::Left;
        t->verticalAlignment = Engine::UI::VAlign::Top;
        t->wrap = false;
        RectOf(t->Owner())->StretchToParent();
    }
    e->Input->onValueChanged.AddListener([e](const std::string&) {
        e->renumber();
        if (e->OnChanged) e->OnChanged();
    });
    // SetTheme uses Bkg, Input and LineNumbers without a null check, so it has to come after they
    // are assigned.
    e->SetTheme(CodeTheme::Dark());
    e->renumber();
    return e;
}

const std::string& UICodeEditor::Text() const { return Input->Text(); }

void UICodeEditor::SetText(const std::string& text) {
    Input->SetTextWithoutNotify(text);
    Refresh(false, true);
}

void UICodeEditor::SetTheme(const CodeTheme& theme) {
    theme_ = theme;
    Bkg->color = theme.background;
    Input->caretColor = theme.text;
    if (Input->textComponent) Input->textComponent->color = theme.text;
    LineNumbers->color = theme.lineNumber;
    Refresh(true, true);
}

// Counts newlines plus one: empty text is one line, and a text that ends in a newline counts the
// empty line after it.
int UICodeEditor::LineCount() const { return 1 + static_cast<int>(std::count(Text().begin(), Text().end(), '\n')); }

// The mark is a plain line number: it does not move with the text when lines are inserted above
// it. A number past the last line matches nothing and shows no mark.
void UICodeEditor::SetErrorLine(int line) {
    errorLine_ = line;
    renumber();
}

void UICodeEditor::renumber() {
    std::string numbers;
    std::vector<Engine::UI::TextColorRun> runs;
    const int lines = LineCount();
    int at = 0;
    for (int i = 1; i <= lines; ++i) {
        const std::string n = std::to_string(i);
        if (i == errorLine_) runs.push_back({at, at + static_cast<int>(n.size()), theme_.errorLine});
        numbers += n;
        at += static_cast<int>(n.size());
        if (i < lines) {
            numbers += '\n';
            ++at;
        }
    }
    LineNumbers->colorRuns = std::move(runs);
    LineNumbers->SetText(numbers);
}

void UICodeEditor::Refresh(bool, bool recolour) {
    renumber();
    if (!recolour || !Input->textComponent) return;
    std::vector<Engine::UI::TextColorRun> runs;
    for (const ScriptSpan& s : ScriptColoring::Tokenize(Text())) {
        // A span whose kind has no case below keeps the plain text colour.
        glm::vec4 c = theme_.text;
        switch (s.kind) {
        case ScriptSpan::Kind::Keyword: c = theme_.keyword; break;
        case ScriptSpan::Kind::Number: c = theme_.number; break;
        case ScriptSpan::Kind::String: c = theme_.string; break;
        case ScriptSpan::Kind::Comment: c = theme_.comment; break;
        case ScriptSpan::Kind::Operator: c = theme_.op; break;
        }
        runs.push_back({s.first, s.end, c});
    }
    Input->textComponent->colorRuns = std::move(runs);
    Input->textComponent->SetText(Text());
}

} // namespace Quorvel::UI
