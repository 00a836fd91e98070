#pragma once
// Where the event system reads the pointer, keys and text, and the real-time clock it times long
// presses and double taps with. The defaults read Engine::Input and the wall clock; the test
// harness injects its own.
#include "engine/input/Input.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

union SDL_Event;

namespace Engine::UI {

class UiInputSource {
public:
    virtual ~UiInputSource() = default;
    virtual glm::vec2 MousePosition() const = 0;
    virtual bool MouseButton(int button) const = 0; // held
    // Pressed and let go again within this frame (a click shorter than a frame), so not held.
    virtual bool MouseButtonTapped(int button) const { return false; }
    virtual bool MousePresent() const { return true; }
    virtual glm::vec2 ScrollDelta() const = 0; // this frame
    virtual std::vector<Touch> Touches() const = 0;
    virtual bool Key(Engine::Key key) const = 0;     // held
    virtual bool KeyDown(Engine::Key key) const = 0; // this frame
    // This frame's presses and releases in order, each with the modifiers held at that moment.
    virtual std::vector<Engine::KeyEvent> KeyEvents() const = 0;
    virtual std::string TextInput() const = 0; // typed this frame
    // The IME composition when it changed this frame (empty text: it ended); `cursor` in code points.
    virtual bool Composition(std::string& text, int& cursor) const { return false; }
    virtual std::string ClipboardText() const = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // Text entry starts (the IME and on-screen keyboard) and stops with the focus of a text field.
    virtual void SetTextInputActive(bool active) {}
};

class UiClock {
public:
    virtual ~UiClock() = default;
    virtual double Now() const = 0; // seconds, real time
};

// Engine::Input and Time::RealtimeSinceStartup.
class DefaultUiInputSource : public UiInputSource {
public:
    glm::vec2 MousePosition() const override;
    bool MouseButton(int button) const override;
    bool MouseButtonTapped(int button) const override;
    glm::vec2 ScrollDelta() const override;
    std::vector<Touch> Touches() const override;
    bool Key(Engine::Key key) const override;
    bool KeyDown(Engine::Key key) const override;
    std::vector<Engine::KeyEvent> KeyEvents() const override;
    std::string TextInput() const override;
    bool Composition(std::string& text, int& cursor) const override;
    std::string ClipboardText() const override;
    void SetClipboardText(const std::string& text) override;
    void SetTextInputActive(bool active) override;
    // Feeds SDL's text-editing events (the frame loop's event callback calls it).
    static void HandleEvent(const SDL_Event& event);
};

class DefaultUiClock : public UiClock {
public:
    double Now() const override;
};

} // namespace Engine::UI
