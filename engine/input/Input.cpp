/*
 * Gathers SDL events into one shared input state that callers poll through static getters.
 * BeginFrame must run before a frame's events are fed in: it clears the one-frame data (presses,
 * releases, scroll, text) and keeps what is still held. HandleEvent then translates the events,
 * mostly through the setters, which note a press or release when the state really changes. Mouse
 * and touch positions from SDL are turned so that y grows upwards.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bitset>

namespace Engine {
namespace {

constexpr int kKeys = static_cast<int>(Key::Count);
constexpr int kButtons = 3;

struct State {
    // down and up hold the changes since BeginFrame, held the present state. A key tapped within
    // one frame is in both down and up but not in held.
    std::bitset<kKeys> held, down, up;
    std::vector<KeyEvent> keyEvents;
    std::array<bool, kButtons> buttonHeld{}, buttonDown{}, buttonUp{};
    glm::vec2 mouse{0.0f};
    glm::vec2 scroll{0.0f};
    std::vector<Touch> touches;
    bool touchReleased = false;
    std::string text;
    int windowHeight = 0;
};

State& st() {
    static State s;
    return s;
}

int idx(Key k) { return static_cast<int>(k); }

// Letters, digits and F1 to F12 are mapped by offset, so Key must list each run in order without
// gaps: SDLK_c is SDLK_a + 2 and gives Key::A + 2. Unmapped keys give None, which SetKey ignores.
Key fromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(idx(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(idx(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(idx(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Back;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_LGUI: return Key::LeftCommand;
    case SDLK_RGUI: return Key::RightCommand;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_SLASH: return Key::Slash;
    default: return Key::None;
    }
}

// SDL's own order is left, middle, right; here right is 1 and middle is 2. Other buttons give -1,
// which validButton turns away.
int buttonFromSdl(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

// SDL counts y from the top. With a window height of 600, y = 100 becomes 500; while the height is
// unknown (0), y passes unchanged.
glm::vec2 flip(float x, float y) {
    int h = st().windowHeight;
    return {x, h > 0 ? static_cast<float>(h) - y : y};
}

bool validButton(int b) { return b >= 0 && b < kButtons; }

} // namespace

// None and Count are not real keys, and Count is one past the end of the bitset.
bool Input::GetKey(Key key) { return key != Key::None && key != Key::Count && st().held[idx(key)]; }
bool Input::GetKeyDown(Key key) { return key != Key::None && key != Key::Count && st().down[idx(key)]; }
bool Input::GetKeyUp(Key key) { return key != Key::None && key != Key::Count && st().up[idx(key)]; }
// Mouse buttons count as keys here; touches do not.
bool Input::AnyKey() {
    const State& s = st();
    return s.held.any() || std::any_of(s.buttonHeld.begin(), s.buttonHeld.end(), [](bool b) { return b; });
}
bool Input::AnyKeyDown() {
    const State& s = st();
    return s.down.any() || std::any_of(s.buttonDown.begin(), s.buttonDown.end(), [](bool b) { return b; });
}

// The reference is to the live list: BeginFrame empties it and SetKey may grow it, so copy what
// must outlast the frame.
const std::vector<KeyEvent>& Input::KeyEvents() { return st().keyEvents; }

bool IsModifierKey(Key key) {
    switch (key) {
    case Key::LeftShift:
    case Key::RightShift:
    case Key::LeftControl:
    case Key::RightControl:
    case Key::LeftAlt:
    case Key::RightAlt:
    case Key::LeftCommand:
    case Key::RightCommand:
    // Escape also presses Back, so a caller that skips these keys gets one press from Escape, not
    // two.
    case Key::Back: return true;
    default: return false;
    }
}

bool Input::GetMouseButton(int button) { return validButton(button) && st().buttonHeld[button]; }
bool Input::GetMouseButtonDown(int button) { return validButton(button) && st().buttonDown[button]; }
bool Input::GetMouseButtonUp(int button) { return validButton(button) && st().buttonUp[button]; }
glm::vec2 Input::MousePosition() { return st().mouse; }
glm::vec2 Input::MouseScrollDelta() { return st().scroll; }

int Input::TouchCount() { return static_cast<int>(st().touches.size()); }
// An index out of range gives a default Touch instead of failing.
Touch Input::GetTouch(int index) {
    const auto& t = st().touches;
    return (index >= 0 && index < static_cast<int>(t.size())) ? t[static_cast<size_t>(index)] : Touch{};
}
const std::vector<Touch>& Input::Touches() { return st().touches; }
const std::string& Input::InputString() { return st().text; }

// The middle button is left out, and a cancelled touch does not count, since SetTouch sets the
// flag on Ended alone.
bool Input::PointerReleased() { return st().buttonUp[0] || st().buttonUp[1] || st().touchReleased; }

void Input::BeginFrame() {
    State& s = st();
    s.down.reset();
    s.up.reset();
    s.keyEvents.clear();
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.scroll = glm::vec2(0.0f);
    s.text.clear();
    s.touchReleased = false;
    // Ended and cancelled touches stay for the rest of their frame so callers can see them, and go
    // here.
    std::erase_if(s.touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        // A finger that sends no event in the new frame must not repeat the last frame's movement.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
}

void Input::SetWindowHeight(int pixels) { st().windowHeight = pixels; }

void Input::SetKey(Key key, bool pressed) {
    if (key == Key::None || key == Key::Count) return;
    State& s = st();
    int i = idx(key);
    // A repeated state adds no event, press or release.
    if (pressed == s.held[i]) return;
    const auto held = [&s](Key k) { return s.held[idx(k)]; };
    // Modifiers are read before held changes, so with no other shift down, pressing LeftShift
    // reports no shift and releasing it reports shift. The last value is the byte length of the
    // text so far: a Backspace after "ab" carries 2, which places it among the typed characters.
    s.keyEvents.push_back(
        KeyEvent{key, pressed,
                 held(Key::LeftControl) || held(Key::RightControl) || held(Key::LeftCommand) || held(Key::RightCommand),
                 held(Key::LeftShift) || held(Key::RightShift), held(Key::LeftAlt) || held(Key::RightAlt),
                 static_cast<int>(s.text.size())});
    if (pressed) s.down[i] = true;
    else s.up[i] = true;
    s.held[i] = pressed;
}

void Input::SetMouseButton(int button, bool pressed) {
    if (!validButton(button)) return;
    State& s = st();
    // Both tests need the old state, so buttonHeld is written last.
    if (pressed && !s.buttonHeld[button]) s.buttonDown[button] = true;
    if (!pressed && s.buttonHeld[button]) s.buttonUp[button] = true;
    s.buttonHeld[button] = pressed;
}

void Input::SetMousePosition(const glm::vec2& position) { st().mouse = position; }
void Input::AddScroll(const glm::vec2& delta) { st().scroll += delta; }
void Input::AddText(const std::string& text) { st().text += text; }

void Input::SetTouch(long long fingerId, TouchPhase phase, const glm::vec2& position) {
    State& s = st();
    auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    if (it == s.touches.end()) {
        if (phase != TouchPhase::Began) return; // a finger we never saw go down
        s.touches.push_back(Touch{fingerId, position, glm::vec2(0.0f), TouchPhase::Began});
        return;
    }
    // Several moves in a frame add up: x going from 10 to 14 to 20 gives a delta of 10.
    it->deltaPosition += position - it->position;
    it->position = position;
    // A finger that went down in this frame keeps "Began" until the frame ends, unless it lifts.
    if (phase == TouchPhase::Moved && it->phase == TouchPhase::Began) return;
    it->phase = phase;
    if (phase == TouchPhase::Ended) s.touchReleased = true;
}

void Input::Reset() {
    // The window height is not input and must survive, or flip would stop turning y.
    int h = st().windowHeight;
    st() = State();
    st().windowHeight = h;
}

void Input::HandleEvent(const SDL_Event& e) {
    State& s = st();
    switch (e.type) {
    case SDL_KEYDOWN:
        // After Reset a key still down keeps sending repeats; taking them would show as a new
        // press.
        if (!e.key.repeat) SetKey(fromSdl(e.key.keysym.sym), true);
        // Escape works as Back too, on press and release alike, so the two stay in step.
        if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) SetKey(Key::Back, true);
        break;
    case SDL_KEYUP:
        SetKey(fromSdl(e.key.keysym.sym), false);
        if (e.key.keysym.sym == SDLK_ESCAPE) SetKey(Key::Back, false);
        break;
    case SDL_TEXTINPUT: s.text += e.text.text; break;
    case SDL_MOUSEMOTION:
        // Mouse motion that SDL makes up from a touch must not move the mouse position.
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            s.mouse = flip(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break; // touches arrive as finger events
        s.mouse = flip(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        SetMouseButton(buttonFromSdl(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        // SDL reports reversed values for a flipped wheel and the sign undoes that: a flipped y of
        // -1 becomes 1.
        float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        AddScroll(glm::vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * dir);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int w = 0, h = 0;
        if (SDL_Window* win = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(win, &w, &h);
        // When the event's window is not found, the stored height stands in.
        if (h == 0) h = s.windowHeight;
        // Finger positions are fractions of the window: in 800 x 600, (0.25, 0.25) is (200, 150),
        // which flip turns into (200, 450) when the stored height is 600.
        glm::vec2 p = flip(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
        TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
        SetTouch(static_cast<long long>(e.tfinger.fingerId), phase, p);
        break;
    }
    default: break;
    }
}

} // namespace Engine
