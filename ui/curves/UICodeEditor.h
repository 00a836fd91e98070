#pragma once
// A multi-line code field for MiniScript: line numbers in a gutter, token colouring from one of
// two themes, a change event on every edit and a re-colour call; the line of the latest error is
// marked in the gutter.
#include "ui/kit/Widget.h"

#include <functional>
#include <string>

namespace Engine::UI {
class Image;
class InputField;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

struct CodeTheme {
    glm::vec4 background, text, keyword, number, string, comment, op, lineNumber, errorLine;
    static CodeTheme Dark();
    static CodeTheme Light();
};

class UICodeEditor : public Widget {
public:
    static constexpr float GutterWidth = 44.0f, FontSize = 19.0f;

    Engine::UI::InputField* Input = nullptr;
    Engine::UI::Label* LineNumbers = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    std::function<void()> OnChanged;

    static UICodeEditor* Create(Engine::SceneObject* parent);

    const std::string& Text() const;
    // Sets the text without raising the change event, and re-colours it.
    void SetText(const std::string& text);
    void SetTheme(const CodeTheme& theme);
    const CodeTheme& Theme() const { return theme_; }
    // Re-colours the tokens and renumbers the lines (the arguments name what to refresh).
    void Refresh(bool keepCaret, bool recolour);
    // Marks a line (1-based) in the gutter; 0 clears the mark.
    void SetErrorLine(int line);
    int ErrorLine() const { return errorLine_; }
    int LineCount() const;

private:
    void renumber();
    CodeTheme theme_ = CodeTheme::Dark();
    int errorLine_ = 0;
};

} // namespace Quorvel::UI
