/*
 * Feeds the UI from the application's real input and clock. Most calls pass straight to Input,
 * with the mouse position and touches scaled to drawable pixels. Compositions take another path:
 * SetTextInputActive registers HandleEvent, which stores the text, cursor and frame number in one
 * shared record, and Composition reports that record during the same frame.
 */
#include "engine/ui/UiInputSource.h"

#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/ui/Canvas.h"

#include <SDL2/SDL.h>

namespace Engine::UI {
namespace {

struct Composing {
    std::string text;
    int cursor = 0;
    int changedFrame = -1;
    int hook = 0;
};
Composing& composing() {
    static Composing c;
    return c;
}

} // namespace

// Input reports window points; the UI works in drawable pixels.
glm::vec2 DefaultUiInputSource::MousePosition() const { return Input::MousePosition() * Canvas::PixelsPerPoint(); }
bool DefaultUiInputSource::MouseButton(int button) const { return Input::GetMouseButton(button); }
bool DefaultUiInputSource::MouseButtonTapped(int button) const {
    return !Input::GetMouseButton(button) && Input::GetMouseButtonDown(button) && Input::GetMouseButtonUp(button);
}
glm::vec2 DefaultUiInputSource::ScrollDelta() const { return Input::MouseScrollDelta(); }
std::vector<Touch> DefaultUiInputSource::Touches() const {
    std::vector<Touch> touches = Input::Touches();
    const float k = Canvas::PixelsPerPoint();
    for (Touch& t : touches) {
        t.position *= k;
        t.deltaPosition *= k;
    }
    return touches;
}
bool DefaultUiInputSource::Key(Engine::Key key) const { return Input::GetKey(key); }
bool DefaultUiInputSource::KeyDown(Engine::Key key) const { return Input::GetKeyDown(key); }
std::vector<Engine::KeyEvent> DefaultUiInputSource::KeyEvents() const { return Input::KeyEvents(); }
std::string DefaultUiInputSource::TextInput() const { return Input::InputString(); }

bool DefaultUiInputSource::Composition(std::string& text, int& cursor) const {
    const Composing& c = composing();
    // A change counts only in the frame that stored it, so an unchanged composition is not
    // reported again.
    if (c.changedFrame != Time::FrameCount()) return false;
    text = c.text;
    cursor = c.cursor;
    return true;
}

std::string DefaultUiInputSource::ClipboardText() const {
    // SDL's clipboard needs the video subsystem; without it reading gives an empty string and
    // writing does nothing.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return {};
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    // SDL hands over ownership of the string, so it is copied and then released with SDL_free.
    SDL_free(t);
    return out;
}

void DefaultUiInputSource::SetClipboardText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

void DefaultUiInputSource::SetTextInputActive(bool active) {
    // The frame loop keeps SDL's text input on for the whole program (other code reads typed
    // text too), so a field only makes sure it is on and that compositions reach it.
    if (!active || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    Composing& c = composing();
    // The stored id doubles as the registered flag, so focusing fields repeatedly does not add a
    // second callback.
    if (c.hook == 0) c.hook = Application::AddEventCallback(&DefaultUiInputSource::HandleEvent);
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

void DefaultUiInputSource::HandleEvent(const SDL_Event& event) {
    Composing& c = composing();
    if (event.type == SDL_TEXTEDITING) {
        c.text = event.edit.text;
        c.cursor = event.edit.start;
        c.changedFrame = Time::FrameCount();
    } else if (event.type == SDL_TEXTINPUT && !c.text.empty()) {
        c.text.clear(); // the composition was committed as typed text
        c.cursor = 0;
        c.changedFrame = Time::FrameCount();
    }
}

double DefaultUiClock::Now() const { return Time::RealtimeSinceStartup(); }

} // namespace Engine::UI
