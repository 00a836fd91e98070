/*
 * Simulates a user: the gesture methods write into a fake input source, then Step moves a fake
 * clock and runs an application frame in which that state can be read. After the frame Step wipes
 * the per-frame values such as scroll, typed text and ended touches, while held buttons, held keys
 * and the mouse position persist. Longer gestures are built from the basic ones, with Advance
 * passing time in whole frames. Capture keeps its last full picture and refreshes just the areas
 * that were redrawn.
 */
#include "engine/ui/UiHarness.h"

#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Json.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/PngFile.h"
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

class UiHarness::Source : public UiInputSource {
public:
    glm::vec2 mouse{0.0f};
    bool buttons[3] = {false, false, false};
    glm::vec2 scroll{0.0f};
    std::map<long long, Engine::Touch> touches;
    std::set<Engine::Key> held, down;
    std::vector<Engine::KeyEvent> keyEvents;
    std::string text, clipboard, composition;
    int compositionCursor = 0;
    bool compositionChanged = false;

    glm::vec2 MousePosition() const override { return mouse; }
    bool MouseButton(int b) const override { return b >= 0 && b < 3 && buttons[b]; }
    glm::vec2 ScrollDelta() const override { return scroll; }
    std::vector<Engine::Touch> Touches() const override {
        std::vector<Engine::Touch> out;
        for (auto& [id, t] : touches) out.push_back(t);
        return out;
    }
    bool Key(Engine::Key k) const override { return held.count(k) != 0; }
    bool KeyDown(Engine::Key k) const override { return down.count(k) != 0; }
    std::vector<Engine::KeyEvent> KeyEvents() const override { return keyEvents; }
    // Modifiers are taken from `held` at the moment of the call, so callers set or lift modifier
    // keys around it to decide what the event carries. Left and right keys count alike, and
    // Command is reported in the same field as Control.
    void AddKeyEvent(Engine::Key k, bool pressed, int textBefore = -1) {
        const auto any = [this](Engine::Key a, Engine::Key b) { return held.count(a) || held.count(b); };
        keyEvents.push_back({k, pressed,
                             any(Engine::Key::LeftControl, Engine::Key::RightControl) ||
                                 any(Engine::Key::LeftCommand, Engine::Key::RightCommand),
                             any(Engine::Key::LeftShift, Engine::Key::RightShift),
                             any(Engine::Key::LeftAlt, Engine::Key::RightAlt), textBefore});
    }
    std::string TextInput() const override { return text; }
    bool Composition(std::string& t, int& cursor) const override {
        // A composition is reported for a single frame: EndFrame lowers the flag but leaves the
        // stored text and cursor.
        if (!compositionChanged) return false;
        t = composition;
        cursor = compositionCursor;
        return true;
    }
    std::string ClipboardText() const override { return clipboard; }
    void SetClipboardText(const std::string& t) override { clipboard = t; }

    // After a frame: edges and per-frame values are gone, ended touches removed.
    void EndFrame() {
        scroll = glm::vec2(0.0f);
        down.clear();
        keyEvents.clear();
        text.clear();
        compositionChanged = false;
        // An ended touch has had its one frame and goes. The others turn stationary with no
        // movement, so a finger that gets no new Touch call reads as resting.
        for (auto it = touches.begin(); it != touches.end();) {
            if (it->second.phase == TouchPhase::Ended) it = touches.erase(it);
            else {
                it->second.phase = TouchPhase::Stationary;
                it->second.deltaPosition = glm::vec2(0.0f);
                ++it;
            }
        }
    }
};

class UiHarness::Clock : public UiClock {
public:
    double now = 100.0; // away from 0 so "long ago" defaults never look recent
    double Now() const override { return now; }
};

UiHarness::UiHarness(int width, int height, float frameStep)
    : source_(std::make_shared<Source>()), clock_(std::make_shared<Clock>()), step_(frameStep) {
    SetScreenSize(width, height);
    Time::SetFixedStep(frameStep);
    // The callback is stored outside this object, so it holds the clock weakly: it does not
    // prolong the clock's life and gives 0 once the clock is gone.
    std::weak_ptr<Clock> weak = clock_;
    Time::SetClock([weak] {
        auto c = weak.lock();
        return c ? c->now : 0.0;
    });
    EventSystem* es = EventSystem::Current();
    es->SetInputSource(source_);
    es->SetClock(clock_);
}

UiHarness::~UiHarness() {
    Time::SetClock(nullptr);
    if (EventSystem* es = EventSystem::Current()) {
        es->SetInputSource(nullptr);
        es->SetClock(nullptr);
    }
}

void UiHarness::SetScreenSize(int width, int height) { Application::SetScreenSize(width, height); }

void UiHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Time moves before the frame, so the frame sees the new time. Input is wiped only after
        // the frame, so callers must set it before they step.
        clock_->now += step_;
        // The event system is made lazily; a scene cleared by a test gets a new one.
        EventSystem* es = EventSystem::Current();
        // Another source here means the event system was replaced, and the new one needs the
        // harness's clock too.
        if (&es->InputSource() != source_.get()) {
            es->SetInputSource(source_);
            es->SetClock(clock_);
        }
        Application::Step();
        source_->EndFrame();
    }
}

// Runs whole frames, so the clock may end up to about one step past the target: at the default
// step, 0.5 seconds takes 30 frames and 0.51 takes 31. The 1e-9 slack keeps rounding in the summed
// steps from costing an extra frame. Zero or negative seconds run none.
void UiHarness::Advance(double seconds) {
    const double end = clock_->now + seconds;
    while (clock_->now + 1e-9 < end) Step();
}

double UiHarness::Now() const { return clock_->now; }

SceneObject* UiHarness::Find(const std::string& path) { return SceneObject::Find(path); }

glm::vec2 UiHarness::CenterOf(const SceneObject* object) {
    // Both a null object and one without a RectTransform give (-1, -1), so callers get a point in
    // every case.
    if (!object) return glm::vec2(-1.0f);
    RectTransform* r = object->GetComponent<RectTransform>();
    Canvas::ForceUpdateCanvases();
    return r ? r->WorldRect().Center() : glm::vec2(-1.0f);
}

// The button stays down through later frames until Release. `button` indexes a three-element array
// directly, so it must be 0, 1 or 2.
void UiHarness::Press(glm::vec2 screen, int button) {
    pointer_ = source_->mouse = screen;
    source_->buttons[button] = true;
    Step();
}

void UiHarness::Move(glm::vec2 screen) {
    pointer_ = source_->mouse = screen;
    Step();
}

void UiHarness::Release(int button) {
    source_->buttons[button] = false;
    Step();
}

// Records the finger's state but runs no frame, so several fingers can change before one Step. The
// first call with `down` begins the touch, later ones move it, and `down` false ends it; lifting
// an unknown finger does nothing. Step between two calls for the same finger, since the second
// replaces the phase and movement of the first.
void UiHarness::Touch(int finger, glm::vec2 screen, bool down) {
    auto it = source_->touches.find(finger);
    Engine::Touch t;
    t.fingerId = finger;
    t.position = screen;
    if (it == source_->touches.end()) {
        if (!down) return;
        t.phase = TouchPhase::Began;
    } else {
        t.deltaPosition = screen - it->second.position;
        t.phase = down ? TouchPhase::Moved : TouchPhase::Ended;
    }
    source_->touches[finger] = t;
}

// Takes two frames: the key is pressed and held in the first, and its release event arrives in the
// second.
void UiHarness::Key(Engine::Key key, bool ctrl, bool shift, bool alt) {
    if (ctrl) source_->held.insert(Engine::Key::LeftControl);
    if (shift) source_->held.insert(Engine::Key::LeftShift);
    if (alt) source_->held.insert(Engine::Key::LeftAlt);
    // The modifiers are already in `held` here because AddKeyEvent reads them from there.
    source_->AddKeyEvent(key, true);
    source_->held.insert(key);
    source_->down.insert(key);
    Step();
    source_->held.erase(key);
    // Added while the modifiers are still held, so the release carries them too; they are lifted
    // before the second frame runs.
    source_->AddKeyEvent(key, false);
    source_->held.erase(Engine::Key::LeftControl);
    source_->held.erase(Engine::Key::LeftShift);
    source_->held.erase(Engine::Key::LeftAlt);
    Step();
}

// Changes the held state alone, with no key event, no down edge and no frame, so it shows from the
// next stepped frame on.
void UiHarness::HoldKey(Engine::Key key, bool held) {
    if (held) source_->held.insert(key);
    else source_->held.erase(key);
}

void UiHarness::Type(const std::string& utf8) {
    source_->text = utf8;
    Step();
}

void UiHarness::TypeAroundKey(const std::string& before, Engine::Key key, const std::string& after) {
    source_->text = before + after;
    // The position is in bytes, not characters: a `before` of "ab" gives 2, and a single "é" in
    // UTF-8 gives 2 as well. Both events carry the same position because no text falls between
    // them.
    source_->AddKeyEvent(key, true, static_cast<int>(before.size()));
    source_->AddKeyEvent(key, false, static_cast<int>(before.size()));
    Step();
}

void UiHarness::Compose(const std::string& utf8, int cursor) {
    source_->composition = utf8;
    source_->compositionCursor = cursor;
    source_->compositionChanged = true;
    Step();
}

void UiHarness::Paste(const std::string& text) {
    source_->clipboard = text;
    Key(Engine::Key::V, true);
}

std::string UiHarness::Clipboard() const { return source_->clipboard; }

void UiHarness::Tap(glm::vec2 screen, int button) {
    Press(screen, button);
    Release(button);
}

// Press runs its own frame before the wait, so the last held frame lies about `seconds` after the
// press and the release comes one frame later.
void UiHarness::LongPress(glm::vec2 screen, double seconds) {
    Press(screen);
    Advance(seconds);
    Release();
}

// The second press adds its own frame to the gap: at the default step, 0.15 seconds is 9 frames,
// and the press lands on the tenth after the first release.
void UiHarness::DoubleTap(glm::vec2 screen, double gap) {
    Tap(screen);
    Advance(gap);
    Tap(screen);
}

void UiHarness::Drag(glm::vec2 from, glm::vec2 to, int steps, int button) {
    Press(from, button);
    steps = std::max(1, steps);
    // Starts at 1 because Press has already put the pointer at `from`. The last move lands on
    // `to`: from x 0 to 100 in 4 steps it visits 25, 50, 75 and 100.
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    Release(button);
}

void UiHarness::Wheel(glm::vec2 screen, glm::vec2 delta) {
    pointer_ = source_->mouse = screen;
    source_->scroll = delta;
    Step();
}

void UiHarness::Pinch(glm::vec2 centre, float fromDistance, float toDistance, int steps) {
    steps = std::max(1, steps);
    // Starts at 0 to put both fingers down at `fromDistance`, so this runs steps + 1 frames. From
    // 100 to 200 in 2 steps the distances are 100, 150 and 200, with each finger half of that from
    // the centre.
    for (int i = 0; i <= steps; ++i) {
        const float d = fromDistance +
                        (toDistance - fromDistance) * (static_cast<float>(i) / static_cast<float>(steps));
        Touch(0, centre - glm::vec2(d * 0.5f, 0.0f), true);
        Touch(1, centre + glm::vec2(d * 0.5f, 0.0f), true);
        Step();
    }
    // Both fingers lift in the same frame, at the place where they last were.
    Touch(0, centre - glm::vec2(toDistance * 0.5f, 0.0f), false);
    Touch(1, centre + glm::vec2(toDistance * 0.5f, 0.0f), false);
    Step();
}

namespace {

// Writes one object and recurses into its children. The optional keys appear only when the object
// has the matching component or any children.
void dumpObject(const SceneObject* o, Serial::JsonWriter& w) {
    w.BeginObject();
    w.Key("name");
    w.String(o->Name());
    w.Key("active");
    w.Bool(o->ActiveInHierarchy());
    if (RectTransform* r = o->GetComponent<RectTransform>()) {
        const UiRect wr = r->WorldRect();
        w.Key("rect");
        w.BeginArray();
        // Rounded to two decimals so tiny float differences do not change the dump: 10.004 is
        // written as 10.
        for (float v : {wr.x, wr.y, wr.width, wr.height}) w.Float(std::round(v * 100.0f) / 100.0f);
        w.EndArray();
    }
    if (Graphic* g = o->GetComponent<Graphic>()) {
        w.Key("color");
        w.BeginArray();
        for (int i = 0; i < 4; ++i) w.Float(std::round(g->color[i] * 1000.0f) / 1000.0f);
        w.EndArray();
    }
    if (Label* l = o->GetComponent<Label>()) {
        w.Key("text");
        w.String(l->Text());
    }
    // These fields go into the same open JSON object, so their keys should differ from the ones
    // written here.
    for (Component* c : o->Components())
        if (auto* d = dynamic_cast<IDebugState*>(c)) d->WriteDebugState(w);
    if (o->ChildCount() > 0) {
        w.Key("children");
        w.BeginArray();
        for (SceneObject* c : o->Children()) dumpObject(c, w);
        w.EndArray();
    }
    w.EndObject();
}

} // namespace

std::string UiHarness::Dump(const SceneObject* object) {
    if (!object) return "null";
    Canvas::ForceUpdateCanvases();
    Serial::JsonWriter w;
    dumpObject(object, w);
    return w.Take();
}

bool UiHarness::Capture(std::vector<unsigned char>& rgba, const glm::vec4& background, Canvas* canvas) {
    const glm::vec2 screen = Canvas::ScreenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    // The kept picture holds every canvas, so a request for a single canvas is rendered separately
    // and leaves it untouched.
    if (canvas || !GfxContext::Current() || w <= 0 || h <= 0)
        return UiRenderer::RenderToPixels(w, h, background, rgba, canvas);
    // Any of these makes the kept pixels useless: no target yet, another size, a new graphics
    // context generation or another background.
    const bool fresh = !picture_ || picture_->Width() != w || picture_->Height() != h ||
                       pictureGeneration_ != GfxContext::Generation() || pictureBackground_ != background;
    if (fresh) {
        picture_ = RenderTexture::Create(w, h);
        if (!picture_) return false;
        pictureBackground_ = background;
        pictureGeneration_ = GfxContext::Generation();
        // Four bytes per pixel, so 800 x 600 takes 1,920,000 bytes. The cast comes first so that
        // the product is not computed in int.
        picturePixels_.assign(static_cast<size_t>(w) * h * 4, 0);
    }
    std::vector<glm::ivec4> areas;
    UiRenderer::RenderChanges(picture_, w, h, background, nullptr, &areas);
    // Only the drawn areas are read back, row by row into the kept pixels.
    std::vector<unsigned char> part;
    for (const glm::ivec4& a : areas) {
        part.resize(static_cast<size_t>(a.z) * a.w * 4);
        if (!picture_->ReadPixels(a.x, a.y, a.z, a.w, TextureFormat::RGBA8, part.data())) {
            // The target has already been redrawn but the kept pixels have not caught up. Dropping
            // it makes the next call start afresh.
            picture_.reset();
            return false;
        }
        // Rows in `part` are packed at the area's width, while kept rows are `w` pixels wide. With
        // w = 800 and an area at (10, 5), its first row goes to pixel 5 * 800 + 10 = 4010, which
        // is byte 16040.
        for (int row = 0; row < a.w; ++row)
            std::copy_n(part.data() + static_cast<size_t>(row) * a.z * 4, static_cast<size_t>(a.z) * 4,
                        picturePixels_.data() + (static_cast<size_t>(a.y + row) * w + a.x) * 4);
    }
    rgba = picturePixels_;
    return true;
}

bool UiHarness::SavePng(const std::string& path, const glm::vec4& background, Canvas* canvas) {
    std::vector<unsigned char> rgba;
    if (!Capture(rgba, background, canvas)) return false;
    const glm::vec2 screen = Canvas::ScreenSize();
    return WritePngFile(path, static_cast<int>(screen.x), static_cast<int>(screen.y), rgba);
}

} // namespace Engine::UI
