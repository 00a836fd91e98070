/*
 * Edits a text by keyboard, pointer and clipboard and shows it through a Label. The text is held
 * twice, as code points in chars_ for indexing and as UTF-8 in text_ for callers; caret_ and
 * anchor_ are indexes into chars_, equal when nothing is selected. OnSelect opens an edit and
 * OnDeselect closes it. In between, typed text and editing keys run through recordEdit, which
 * saves the earlier state for Undo, then through insert or a deletion, and end in replaceText,
 * which redraws and notifies.
 */
#include "engine/ui/InputField.h"

#include "engine/scene/SceneObject.h"
#include "engine/serial/Json.h"
#include "engine/base/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {
namespace {

constexpr double kBlink = 0.53; // caret on and off, seconds each

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c >= 0xC0; }

// A hidden-from-layout, hit-through image under the text (caret, selection).
Image* overlayImage(Label* text, const std::string& name) {
    SceneObject* o = CreateUiObject(name, text->Owner());
    o->AddComponent<LayoutElement>()->ignoreLayout = true;
    auto* img = o->AddComponent<Image>();
    img->raycastTarget = false;
    // Anchored at the label's lower left corner, with the pivot at the middle of the left edge, to
    // match Label::CaretPosition, which gives a gap's x and the middle of its line.
    RectOf(o)->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    RectOf(o)->SetPivot(glm::vec2(0.0f, 0.5f));
    return img;
}

} // namespace

void InputField::SetText(const std::string& text) { setFromOutside(text, true); }

void InputField::SetTextWithoutNotify(const std::string& text) { setFromOutside(text, false); }

// The text is compared after validation, so setting what already stands keeps the undo history.
// The caret is not moved, just clamped to the new length.
void InputField::setFromOutside(const std::string& text, bool notify) {
    std::u32string t = Utf8::Decode(Validate(text));
    if (t != chars_) forgetHistory();
    replaceText(std::move(t), notify);
}

void InputField::forgetHistory() {
    undo_.clear();
    redo_.clear();
    typingRun_ = false;
}

// The state is copied before `change` runs and kept only if the text differs. Typing "ab cd"
// letter by letter saves "" before the a and "ab " before the c; the b, the space and the d join
// the running step, so two undos empty the field.
void InputField::recordEdit(bool typing, const std::function<void()>& change) {
    static constexpr size_t kMaxSteps = 200;
    EditStep before{chars_, caret_, anchor_};
    // Worked out before `change` moves the caret. A selection, or a caret no longer where typing
    // stopped, starts a new step.
    const bool joins = typing && typingRun_ && caret_ == anchor_ && caret_ == typedAt_;
    change();
    if (chars_ == before.text) return;
    if (!joins) {
        undo_.push_back(std::move(before));
        if (undo_.size() > kMaxSteps) undo_.erase(undo_.begin());
    }
    redo_.clear();
    // A space or a line break ends the run, so a step undoes about a word.
    typingRun_ = typing && caret_ > 0 && chars_[static_cast<size_t>(caret_ - 1)] != U' ' &&
                 chars_[static_cast<size_t>(caret_ - 1)] != U'\n';
    typedAt_ = caret_;
}

void InputField::Undo() { stepHistory(undo_, redo_); }

void InputField::Redo() { stepHistory(redo_, undo_); }

// The present state goes onto the other stack, so the step can be walked back. Caret and anchor
// are set before replaceText because it clamps and draws with them; they were saved together with
// this text, so the clamp leaves them alone.
void InputField::stepHistory(std::vector<EditStep>& from, std::vector<EditStep>& to) {
    if (from.empty() || readOnly) return;
    to.push_back({chars_, caret_, anchor_});
    EditStep step = std::move(from.back());
    from.pop_back();
    caret_ = step.caret;
    anchor_ = step.anchor;
    typingRun_ = false;
    replaceText(std::move(step.text), true);
}

// Filters the whole string from an empty start, wherever the caret is. A limit of 0 becomes -1
// because filter reads 0 as no room at all.
std::string InputField::Validate(const std::string& utf8) const {
    return Utf8::Encode(filter({}, Utf8::Decode(utf8), characterLimit > 0 ? characterLimit : -1));
}

// Each character is judged against what has been accepted so far: "1.2.3" in a DecimalNumber field
// gives "1.23", as the second point finds one already in `out`. An `out` already past the limit
// comes back uncut.
std::u32string InputField::filter(std::u32string out, const std::u32string& add, int maxLength) const {
    for (char32_t c : add) {
        if (maxLength >= 0 && static_cast<int>(out.size()) >= maxLength) break;
        const int pos = static_cast<int>(out.size());
        if (c == U'\r') continue;
        if (c == U'\n' && lineType == LineType::SingleLine) continue;
        if (c < 0x20 && c != U'\n' && c != U'\t') continue;
        bool ok = true;
        switch (contentType) {
        case ContentType::IntegerNumber: ok = isDigit(c) || (c == U'-' && pos == 0); break;
        case ContentType::DecimalNumber:
            ok = isDigit(c) || (c == U'-' && pos == 0) ||
                 ((c == U'.' || c == U',') && out.find(U'.') == std::u32string::npos &&
                  out.find(U',') == std::u32string::npos);
            break;
        case ContentType::Alphanumeric: ok = isDigit(c) || isLetter(c); break;
        case ContentType::Name:
            // A space, hyphen or apostrophe cannot come first or directly follow itself: "x--y"
            // becomes "x-y". The pos test also keeps out.back() from running on an empty string.
            ok = isLetter(c) || ((c == U' ' || c == U'-' || c == U'\'') && pos > 0 && out.back() != c);
            break;
        case ContentType::Standard:
        case ContentType::Custom: break;
        }
        if (!ok) continue;
        if (onValidateInput) {
            c = onValidateInput(Utf8::Encode(out), pos, c);
            if (c == 0) continue;
        }
        out.push_back(c);
    }
    return out;
}

// The one place that writes chars_ and text_, so the two cannot drift apart. Listeners are called
// last, when text, caret and visuals already agree, and not at all for an unchanged text.
void InputField::replaceText(std::u32string text, bool notify) {
    const bool changed = text != chars_;
    chars_ = std::move(text);
    text_ = Utf8::Encode(chars_);
    const int n = static_cast<int>(chars_.size());
    caret_ = std::clamp(caret_, 0, n);
    anchor_ = std::clamp(anchor_, 0, n);
    updateVisuals();
    if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::insert(const std::string& utf8) {
    if (readOnly || utf8.empty()) return;
    // This is a replaceText of its own, so typing over a selection can notify twice. It also
    // leaves caret_ at the gap where the text is split next.
    deleteSelection();
    // Validation sees the text as it will stand: what comes before the caret, then the new text;
    // the limit leaves room for what follows the caret.
    const std::u32string before = chars_.substr(0, static_cast<size_t>(caret_));
    const std::u32string after = chars_.substr(static_cast<size_t>(caret_));
    // With a limit of 10, 4 characters before the caret and 3 after it, the head may grow to 7, so
    // 3 new ones fit. The max matters when the tail alone exceeds the limit: filter would take a
    // negative value as no limit.
    const int maxHead = characterLimit > 0
                            ? std::max(static_cast<int>(before.size()), characterLimit - static_cast<int>(after.size()))
                            : -1;
    const std::u32string head = filter(before, Utf8::Decode(utf8), maxHead);
    caret_ = anchor_ = static_cast<int>(head.size());
    replaceText(head + after, true);
}

void InputField::deleteSelection() {
    if (caret_ == anchor_ || readOnly) return;
    const int a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    std::u32string t = chars_;
    t.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
    caret_ = anchor_ = a;
    replaceText(std::move(t), true);
}

void InputField::SetCaretPosition(int pos) {
    caret_ = anchor_ = std::clamp(pos, 0, static_cast<int>(chars_.size()));
    updateVisuals();
}

void InputField::SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(chars_.size());
    updateVisuals();
}

std::string InputField::SelectedText() const {
    const int a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    return Utf8::Encode(chars_.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    EventSystem::Current()->SetSelected(Owner());
}

// Goes through the event system while its selection still points here. If there is none, or the
// selection has moved on, a field that is still focused closes its edit directly.
void InputField::DeactivateInputField() {
    EventSystem* es = EventSystem::Existing();
    if (es && es->Selected() == Owner()) es->SetSelected(nullptr);
    else if (focused_) OnDeselect();
}

void InputField::OnSelect() {
    if (!IsInteractable()) return;
    focused_ = true;
    beforeEdit_ = text_;
    EventSystem::Current()->InputSource().SetTextInputActive(true);
    SelectAll();
}

// focused_ is tested and cleared first, so a second call does nothing and onEndEdit comes once per
// edit. A composition not yet committed is dropped; it was never part of chars_.
void InputField::OnDeselect() {
    if (!focused_) return;
    focused_ = false;
    composition_.clear();
    anchor_ = caret_;
    if (EventSystem* es = EventSystem::Existing()) es->InputSource().SetTextInputActive(false);
    updateVisuals();
    onEndEdit.Invoke(text_);
}

void InputField::OnDisable() { DeactivateInputField(); }

// Without a label the answer is the end of the text; a point that cannot be mapped leaves the
// caret in place. The clamp is needed because the label may also be showing a composition and so
// hold more characters than chars_.
int InputField::indexAt(glm::vec2 screen) const {
    if (!textComponent) return static_cast<int>(chars_.size());
    glm::vec2 local;
    if (!textComponent->Rect()->ScreenToLocal(screen, local)) return caret_;
    return std::clamp(textComponent->CharacterIndexAt(local), 0, static_cast<int>(chars_.size()));
}

void InputField::OnPointerDown(PointerEventData& e) {
    // The base handler runs first: if the press brings the focus, the select-all in OnSelect has
    // to come before the caret is placed here.
    Selectable::OnPointerDown(e);
    if (!focused_ || e.button != PointerButton::Left) return;
    const bool shift = EventSystem::Current()->InputSource().Key(Key::LeftShift) ||
                       EventSystem::Current()->InputSource().Key(Key::RightShift);
    caret_ = indexAt(e.position);
    if (!shift) anchor_ = caret_;
    updateVisuals();
}

void InputField::OnBeginDrag(PointerEventData& e) { OnDrag(e); }

void InputField::OnDrag(PointerEventData& e) {
    if (!focused_ || e.button != PointerButton::Left) return;
    caret_ = indexAt(e.position);
    updateVisuals();
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!focused_) return;
    // Cleared before the insert redraws, or the composition would show beside the text it turned
    // into.
    composition_.clear();
    recordEdit(true, [&] { insert(utf8); });
}

void InputField::OnTextComposition(const std::string& utf8, int) {
    if (!focused_ || readOnly) return;
    composition_ = utf8;
    updateVisuals();
}

int InputField::lineStart(int i) const {
    while (i > 0 && chars_[static_cast<size_t>(i - 1)] != U'\n') --i;
    return i;
}

int InputField::lineEnd(int i) const {
    const int n = static_cast<int>(chars_.size());
    while (i < n && chars_[static_cast<size_t>(i)] != U'\n') ++i;
    return i;
}

// A key that reaches e.Use() at the end counts as handled; branches that return early, such as A
// without Ctrl, leave the event unused.
void InputField::OnKey(KeyEventData& e) {
    if (!focused_) return;
    const int n = static_cast<int>(chars_.size());
    auto move = [&](int to) {
        caret_ = std::clamp(to, 0, n);
        if (!e.shift) anchor_ = caret_;
        updateVisuals();
    };
    UiInputSource& input = EventSystem::Current()->InputSource();
    switch (e.key) {
    case Key::Backspace:
        recordEdit(false, [&] {
            if (caret_ != anchor_) deleteSelection();
            else if (caret_ > 0 && !readOnly) {
                std::u32string t = chars_;
                t.erase(static_cast<size_t>(caret_ - 1), 1);
                caret_ = anchor_ = caret_ - 1;
                replaceText(std::move(t), true);
            }
        });
        break;
    case Key::Delete:
        recordEdit(false, [&] {
            if (caret_ != anchor_) deleteSelection();
            else if (caret_ < n && !readOnly) {
                std::u32string t = chars_;
                t.erase(static_cast<size_t>(caret_), 1);
                replaceText(std::move(t), true);
            }
        });
        break;
    // An arrow without Shift closes a selection instead of stepping: with 2 to 5 selected, Left
    // goes to 2 and Right to 5.
    case Key::Left: move(caret_ != anchor_ && !e.shift ? std::min(caret_, anchor_) : caret_ - 1); break;
    case Key::Right: move(caret_ != anchor_ && !e.shift ? std::max(caret_, anchor_) : caret_ + 1); break;
    // In a multi-line field Home, End, Up and Down keep to lines (Ctrl+Home and Ctrl+End: the
    // whole text), as in a text editor.
    case Key::Home: move(multiLine() && !e.ctrl ? lineStart(caret_) : 0); break;
    case Key::End: move(multiLine() && !e.ctrl ? lineEnd(caret_) : n); break;
    case Key::Up:
    case Key::Down: {
        if (!multiLine()) return;
        // Columns count code points from the last line break, not pixels or wrapped lines. In
        // "ab\ncdef" with the caret at 6, start and column are both 3; Up aims at 0 + 3 and is
        // held to 2, the end of "ab". Down from 1 goes to 4.
        const int start = lineStart(caret_), column = caret_ - start;
        if (e.key == Key::Up) {
            if (start == 0) move(0);
            else move(std::min(lineStart(start - 1) + column, start - 1));
        } else {
            const int end = lineEnd(caret_);
            if (end == n) move(n);
            else move(std::min(end + 1 + column, lineEnd(end + 1)));
        }
        break;
    }
    case Key::Return:
        if ((lineType == LineType::MultiLineNewline && !e.ctrl) || (lineType == LineType::MultiLineSubmit && e.shift)) {
            recordEdit(true, [&] { insert("\n"); });
        } else {
            onSubmit.Invoke(text_);
            DeactivateInputField();
        }
        break;
    case Key::Escape: {
        // A one-line edit is given up; a multi-line text (code, a message) is kept whole, as
        // losing every line typed to one key would be.
        if (lineType != LineType::MultiLineNewline) {
            const std::string restore = beforeEdit_;
            // Restoring before DeactivateInputField makes onEndEdit report the old text. The
            // history is dropped, so Undo cannot bring back the abandoned edit.
            forgetHistory();
            replaceText(Utf8::Decode(restore), true);
        }
        DeactivateInputField();
        break;
    }
    case Key::Tab: {
        // The next (Shift: previous) field of the same canvas, in hierarchy order.
        Canvas* canvas = Owner()->GetComponentInParent<Canvas>();
        if (!canvas) return;
        // Shown fields, and hidden ones that their owner opens for Tab where the owner shows.
        std::vector<InputField*> fields;
        for (InputField* f : canvas->RootCanvas()->Owner()->GetComponentsInChildren<InputField>(true)) {
            const bool shown = f->Owner()->ActiveInHierarchy() && f->Enabled();
            const SceneObject* scope = f->tabScope ? f->tabScope : f->Owner()->Parent();
            const bool opens = !shown && f->openForTab && scope && scope->ActiveInHierarchy();
            // This field is listed whatever its state, so that its place in the order can be
            // found.
            if (f == this || (shown && f->IsInteractable()) || opens) fields.push_back(f);
        }
        const auto it = std::find(fields.begin(), fields.end(), this);
        if (fields.size() < 2 || it == fields.end()) return;
        const size_t i = static_cast<size_t>(it - fields.begin());
        // Adding size - 1 steps back without taking the unsigned index below zero: from 0 of 3
        // fields, (0 + 2) % 3 is 2.
        const size_t next = e.shift ? (i + fields.size() - 1) % fields.size() : (i + 1) % fields.size();
        InputField* to = fields[next];
        if (to->Owner()->ActiveInHierarchy()) to->ActivateInputField();
        else to->openForTab();
        break;
    }
    case Key::A:
        if (!e.ctrl) return;
        SelectAll();
        break;
    case Key::C:
    case Key::X:
        if (!e.ctrl) return;
        if (caret_ != anchor_) input.SetClipboardText(SelectedText());
        if (e.key == Key::X) recordEdit(false, [&] { deleteSelection(); });
        break;
    case Key::V:
        if (!e.ctrl) return;
        recordEdit(false, [&] { insert(input.ClipboardText()); });
        break;
    case Key::Z:
    case Key::Y:
        if (!e.ctrl || !keepsUndo) return;
        if (e.key == Key::Z && !e.shift) Undo();
        else Redo();
        break;
    default: return; // other keys arrive as text or belong to shortcuts
    }
    e.Use();
}

// Redraws even without an edit, because the blink follows the clock.
void InputField::LateUpdate() {
    Selectable::LateUpdate();
    updateVisuals();
}

void InputField::updateVisuals() {
    if (!textComponent) return;
    std::u32string shown = chars_;
    if (!composition_.empty()) shown.insert(static_cast<size_t>(caret_), Utf8::Decode(composition_));
    // Set before any position is asked for: CaretPosition reads the layout of what the label
    // shows, composition included.
    textComponent->SetText(Utf8::Encode(shown));
    if (placeholder) placeholder->SetEnabled(shown.empty());
    if (!caretImage_) {
        caretImage_ = overlayImage(textComponent, "Caret");
        caretImage_->color = caretColor;
    }
    const UiRect tr = textComponent->Rect()->Rect();
    const int compLen = static_cast<int>(Utf8::Decode(composition_).size());
    // The caret, blinking while focused and nothing is selected.
    float lineHeight = 0;
    const glm::vec2 cp = textComponent->CaretPosition(caret_ + compLen, &lineHeight);
    EventSystem* es = EventSystem::Existing();
    // The period is 1.06 s: at 0.6 the remainder is past 0.53 and the caret is off, at 1.2 it is
    // 0.14 and the caret is on. A composition keeps it on throughout.
    const bool blinkOn = !es || std::fmod(es->Now(), 2 * kBlink) < kBlink;
    caretImage_->SetEnabled(focused_ && caret_ == anchor_ && (blinkOn || !composition_.empty()));
    RectTransform* cr = caretImage_->Rect();
    cr->SetAnchoredPosition(cp - tr.Min() - glm::vec2(0.5f, 0.0f));
    cr->SetSizeDelta({1.5f, lineHeight});
    // One highlight per line of the selection.
    size_t used = 0;
    if (focused_ && caret_ != anchor_) {
        const int a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
        int i = a;
        while (i < b) {
            const glm::vec2 start = textComponent->CaretPosition(i, &lineHeight);
            int j = i + 1;
            while (j < b && std::fabs(textComponent->CaretPosition(j).y - start.y) < 0.5f) ++j;
            // If j reached b on the same line, the bar ends at b. Otherwise j is the first index
            // of the next line, and the bar ends 0.3 of a line height past index j - 1; that stub
            // makes a selected break or an empty line visible. Selecting all of "ab\ncd" gives one
            // bar with a stub and one without.
            const glm::vec2 end = std::fabs(textComponent->CaretPosition(j).y - start.y) < 0.5f
                                      ? textComponent->CaretPosition(j)
                                      : textComponent->CaretPosition(j - 1) + glm::vec2(lineHeight * 0.3f, 0.0f);
            // Bars are kept and reused; the loop at the end switches off those a shorter selection
            // no longer needs.
            if (used == selectionImages_.size()) {
                selectionImages_.push_back(overlayImage(textComponent, "Selection"));
                selectionImages_.back()->color = selectionColor;
            }
            Image* img = selectionImages_[used++];
            img->SetEnabled(true);
            img->Rect()->SetAnchoredPosition(start - tr.Min());
            img->Rect()->SetSizeDelta({std::max(1.0f, end.x - start.x), lineHeight});
            i = j;
        }
    }
    for (size_t k = used; k < selectionImages_.size(); ++k) selectionImages_[k]->SetEnabled(false);
}

void InputField::WriteDebugState(Serial::JsonWriter& out) const {
    Selectable::WriteDebugState(out);
    out.Key("value");
    out.String(text_);
    out.Key("focused");
    out.Bool(focused_);
    // Caret and anchor count code points, so they are not byte offsets into the UTF-8 value.
    out.Key("caret");
    out.Int(caret_);
    out.Key("anchor");
    out.Int(anchor_);
}

} // namespace Engine::UI
