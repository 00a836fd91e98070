#pragma once
// A text field: a press focuses it and places the caret at the pointer, a drag selects, typing
// inserts (IME composition shows at the caret until committed), the clipboard goes through the
// input source (SDL's clipboard in the program). Validation refuses characters the content type
// does not allow and the character limit caps the length, for typed and pasted text alike.
// Events: onValueChanged on every change, onSubmit on Return (single line), onEndEdit when the
// focus leaves (also after a submit or Escape, which restores the text from before the edit).
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <functional>
#include <vector>

namespace Engine::UI {

class Image;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IInitializePotentialDragHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IKeyHandler,
                   public ITextInputHandler {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, Custom };
    // SingleLine drops line breaks; MultiLineSubmit keeps them, Return submits and Shift+Return
    // breaks the line; MultiLineNewline breaks the line on Return and submits on Ctrl+Return.
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    Label* textComponent = nullptr;
    Graphic* placeholder = nullptr; // shown while the text is empty
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0; // code points; 0: no limit
    bool readOnly = false;
    // Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) step through this field's own edits while it has the
    // focus, instead of reaching the application's shortcuts: the habit of every desktop text box.
    bool keepsUndo = true;
    glm::vec4 caretColor{0.95f, 0.95f, 0.95f, 1.0f};
    glm::vec4 selectionColor{0.27f, 0.52f, 0.95f, 0.45f};
    // Custom validation: the character to insert at `pos` of `text` (0 refuses it).
    std::function<char32_t(const std::string& text, int pos, char32_t c)> onValidateInput;
    UiEvent<const std::string&> onValueChanged, onEndEdit, onSubmit;
    // A field its owner shows only while editing (a value that a tap turns into a field): how
    // Tab opens it. Set, the hidden field is a Tab stop while `tabScope` (its parent when none)
    // shows.
    std::function<void()> openForTab;
    const SceneObject* tabScope = nullptr;

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text); // validated and limited; notifies
    void SetTextWithoutNotify(const std::string& text);
    bool IsFocused() const { return focused_; }
    void ActivateInputField();   // takes the keyboard focus
    void DeactivateInputField(); // gives it up (end edit)
    int CaretPosition() const { return caret_; }
    void SetCaretPosition(int pos);
    int SelectionAnchor() const { return anchor_; }
    void SelectAll();
    std::string SelectedText() const;
    const std::string& Composition() const { return composition_; }
    // The field's own edit history: typing runs up to a space or a line break are one step.
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Undo();
    void Redo();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override {}
    void OnInitializePotentialDrag(PointerEventData& e) override {}
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override {}
    void OnSelect() override;
    void OnDeselect() override;
    void OnKey(KeyEventData& e) override;
    void OnTextInput(const std::string& utf8) override;
    void OnTextComposition(const std::string& utf8, int cursor) override;
    void LateUpdate() override;
    void OnDisable() override;
    void WriteDebugState(Serial::JsonWriter& out) const override;

    // The text as it would be after inserting `utf8` at the caret (validation and limit applied).
    std::string Validate(const std::string& utf8) const;

private:
    void insert(const std::string& utf8);
    // `out` followed by the characters of `add` that validation accepts, up to maxLength (-1: any).
    std::u32string filter(std::u32string out, const std::u32string& add, int maxLength) const;
    void deleteSelection();
    void replaceText(std::u32string text, bool notify);
    struct EditStep {
        std::u32string text;
        int caret = 0, anchor = 0;
    };
    // Undo or Redo: the text, caret and selection of `from`'s last step, the present kept in `to`.
    void stepHistory(std::vector<EditStep>& from, std::vector<EditStep>& to);
    // Runs a user's edit and keeps what stood before it for Undo; `typing` joins it to the
    // previous step when it goes on typing where that one stopped.
    void recordEdit(bool typing, const std::function<void()>& change);
    // A text set from outside: a different one starts the history anew.
    void setFromOutside(const std::string& text, bool notify);
    void forgetHistory();
    int indexAt(glm::vec2 screen) const;
    void updateVisuals();
    bool multiLine() const { return lineType != LineType::SingleLine; }
    // The first index of the line holding character index i, and the index of its line break
    // (or the text's end).
    int lineStart(int i) const;
    int lineEnd(int i) const;

    std::string text_;
    std::u32string chars_;
    std::string beforeEdit_;
    std::string composition_;
    int caret_ = 0, anchor_ = 0;
    bool focused_ = false;
    Image* caretImage_ = nullptr;
    std::vector<Image*> selectionImages_;
    Label* compositionLabel_ = nullptr;
    std::vector<EditStep> undo_, redo_;
    bool typingRun_ = false; // the last step was typing that may go on
    int typedAt_ = -1;       // the caret where that typing stopped
};

} // namespace Engine::UI
