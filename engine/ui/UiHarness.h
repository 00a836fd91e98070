#pragma once
// Drives the UI the way a person uses it, for tests and scripted runs: an injected input source
// and real-time clock; frames stepped through the application's frame loop; widgets found by
// path; taps, long presses, double taps, drags, the wheel, typing, keys, pasting and two-finger
// gestures; a JSON dump of a subtree's state; and a PNG of what the canvases draw (offscreen).
#include "engine/ui/UiInputSource.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {
class RenderTexture;
class SceneObject;
namespace Serial {
class JsonWriter;
}
} // namespace Engine

namespace Engine::UI {

class Canvas;

// Components add their own fields to the harness's dump (text, value, selection ...).
struct IDebugState {
    virtual ~IDebugState() = default;
    virtual void WriteDebugState(Serial::JsonWriter& out) const = 0;
};

class UiHarness {
public:
    // Sets the screen size, a fixed frame step and installs the harness's input and clock.
    explicit UiHarness(int width = 800, int height = 600, float frameStep = 1.0f / 60.0f);
    ~UiHarness(); // restores the default input source and clock

    void SetScreenSize(int width, int height);
    // Runs `frames` frames (the clock advances one step each).
    void Step(int frames = 1);
    // Runs frames until `seconds` of the clock have passed.
    void Advance(double seconds);
    double Now() const;

    // "Canvas/Panel/Button": a root by name, then children by name.
    static SceneObject* Find(const std::string& path);
    static glm::vec2 CenterOf(const SceneObject* object);

    // Raw pointer and keys; each call runs one frame.
    void Press(glm::vec2 screen, int button = 0);
    void Move(glm::vec2 screen);
    void Release(int button = 0);
    void Touch(int finger, glm::vec2 screen, bool down);
    void Key(Engine::Key key, bool ctrl = false, bool shift = false, bool alt = false);
    void HoldKey(Engine::Key key, bool held);
    void Type(const std::string& utf8);
    // One frame in which `before` is typed, `key` pressed and released, then `after` typed, as
    // the events of a fast typist arrive within one frame.
    void TypeAroundKey(const std::string& before, Engine::Key key, const std::string& after);
    void Compose(const std::string& utf8, int cursor);
    // Puts `text` on the clipboard and presses Ctrl+V.
    void Paste(const std::string& text);
    std::string Clipboard() const;

    // Gestures on a point or an object's centre.
    void Tap(glm::vec2 screen, int button = 0);
    void Tap(const SceneObject* object, int button = 0) { Tap(CenterOf(object), button); }
    void LongPress(glm::vec2 screen, double seconds = 0.5);
    void LongPress(const SceneObject* object, double seconds = 0.5) { LongPress(CenterOf(object), seconds); }
    void DoubleTap(glm::vec2 screen, double gap = 0.15);
    void DoubleTap(const SceneObject* object, double gap = 0.15) { DoubleTap(CenterOf(object), gap); }
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 10, int button = 0);
    void Wheel(glm::vec2 screen, glm::vec2 delta);
    // Two fingers around `centre`, their distance going from `fromDistance` to `toDistance`.
    void Pinch(glm::vec2 centre, float fromDistance, float toDistance, int steps = 10);

    // The subtree's state as JSON: name, active, rect [x, y, w, h] in screen pixels, colour,
    // text and each component's own fields; inactive children included (marked inactive).
    static std::string Dump(const SceneObject* object);

    // Draws every canvas (or only `canvas`) over `background` offscreen at the screen size and
    // writes a PNG. False without a GL context or when the file cannot be written.
    bool SavePng(const std::string& path, const glm::vec4& background = glm::vec4(0, 0, 0, 1),
                 Canvas* canvas = nullptr);
    // The same picture as RGBA rows from the bottom. Every canvas over one background is kept
    // between calls, as the window keeps its picture: only what changed is drawn and read again.
    bool Capture(std::vector<unsigned char>& rgba, const glm::vec4& background = glm::vec4(0, 0, 0, 1),
                 Canvas* canvas = nullptr);

    class Source;
    class Clock;

private:
    std::shared_ptr<Source> source_;
    std::shared_ptr<Clock> clock_;
    float step_;
    glm::vec2 pointer_{0.0f};
    // The kept picture of every canvas: the target, its background and its pixels as last read.
    std::shared_ptr<RenderTexture> picture_;
    glm::vec4 pictureBackground_{0.0f};
    unsigned pictureGeneration_ = 0;
    std::vector<unsigned char> picturePixels_;
};

} // namespace Engine::UI
