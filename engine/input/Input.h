#pragma once
// Keyboard, mouse and touch state of the current frame, fed from SDL events by the frame loop
// and settable by tests. "Down" and "Up" are true only in the frame the change happened;
// "held" while the key or button stays pressed. Pointer positions are in window pixels with the
// origin at the bottom-left corner (y grows upwards), as the UI toolkit expects.
#include <glm/glm.hpp>

#include <string>
#include <vector>

union SDL_Event;

namespace Engine {

enum class Key {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    LeftCommand,
    RightCommand,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    Back, // the phone back key; Escape on a desktop
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One key going down or up, in the order the keys came, with the modifiers held at that moment
// (Control counts Command too): a chord pressed and released within one frame is still seen.
struct KeyEvent {
    Key key = Key::None;
    bool down = true;
    bool ctrl = false, shift = false, alt = false;
    // Bytes of this frame's typed text that arrived before the key (-1: after all of it), so a
    // fast typist's Return or Backspace lands between the right characters.
    int textBefore = -1;
};

// The modifier keys themselves (and the phone back key Escape doubles as), which are no shortcut keys.
bool IsModifierKey(Key key);

struct Touch {
    long long fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool AnyKey();
    static bool AnyKeyDown();
    static const std::vector<KeyEvent>& KeyEvents(); // this frame's presses and releases, in order

    // Buttons: 0 primary (left), 1 secondary (right), 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 MousePosition();
    static glm::vec2 MouseScrollDelta();

    static int TouchCount();
    static Touch GetTouch(int index); // in the order the fingers went down
    static const std::vector<Touch>& Touches();

    static const std::string& InputString(); // text typed in this frame (UTF-8)

    // True when the primary or secondary pointer (a touch counts as primary) was released this frame.
    static bool PointerReleased();

    // Frame loop: forget this frame's edges, then feed the next frame's events.
    static void BeginFrame();
    static void HandleEvent(const SDL_Event& event);
    static void SetWindowHeight(int pixels); // to flip SDL's top-left origin

    // Direct feeding (tests, and hosts without SDL events).
    static void SetKey(Key key, bool pressed);
    static void SetMouseButton(int button, bool pressed);
    static void SetMousePosition(const glm::vec2& position);
    static void AddScroll(const glm::vec2& delta);
    static void SetTouch(long long fingerId, TouchPhase phase, const glm::vec2& position);
    static void AddText(const std::string& text);
    static void Reset(); // nothing pressed, no touches
};

} // namespace Engine
