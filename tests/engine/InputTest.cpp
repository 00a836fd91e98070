/*
 * Feeds Input by hand and checks what one frame reads back for keys, mouse, text and touches.
 * Input::BeginFrame opens a frame: it drops the edges of the last one, such as key down, typed
 * text and pointer release, while held keys and live touches carry over. The tests call it
 * directly instead of stepping the application, so whatever is fed between two calls counts as one
 * frame.
 */
#include "EngineFixture.h"

#include "engine/input/Input.h"

#include <SDL.h>

using namespace Engine;

class InputTest : public QvTest::EngineFixture {};

TEST_F(InputTest, KeyEdgesLastOneFrame) {
    // One row per frame: press and release are fed in, and down, held and up are the expected
    // readings.
    struct Step {
        bool press, release;
        bool down, held, up;
    };
    // Frame by frame: what happened, then what the frame reads.
    const std::vector<Step> steps = {
        {true, false, true, true, false},    {false, false, false, true, false}, {false, true, false, false, true},
        {false, false, false, false, false}, {true, true, true, false, true}, // pressed and released within one frame
        {false, false, false, false, false},
    };
    int frame = 0;
    for (const Step& s : steps) {
        Input::BeginFrame();
        if (s.press) Input::SetKey(Key::Z, true);
        // Release comes after press, so the row with both ends with the key not held while both
        // edges are still reported. The other order would leave it held.
        if (s.release) Input::SetKey(Key::Z, false);
        EXPECT_EQ(Input::GetKeyDown(Key::Z), s.down) << "frame " << frame;
        EXPECT_EQ(Input::GetKey(Key::Z), s.held) << "frame " << frame;
        EXPECT_EQ(Input::GetKeyUp(Key::Z), s.up) << "frame " << frame;
        EXPECT_FALSE(Input::GetKey(Key::Y));
        ++frame;
    }
}

TEST_F(InputTest, SdlEventsFeedKeysMouseAndText) {
    Input::SetWindowHeight(100);
    auto key = [](Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        Input::HandleEvent(e);
    };
    Input::BeginFrame();
    key(SDL_KEYDOWN, SDLK_LCTRL);
    key(SDL_KEYDOWN, SDLK_z);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_TRUE(Input::GetKey(Key::LeftControl));
    EXPECT_TRUE(Input::GetKeyDown(Key::Z));
    EXPECT_TRUE(Input::GetKeyDown(Key::Back)); // Escape stands for the phone back key
    Input::BeginFrame();
    key(SDL_KEYDOWN, SDLK_z, true); // auto-repeat is not a new press
    EXPECT_FALSE(Input::GetKeyDown(Key::Z));
    key(SDL_KEYUP, SDLK_z);
    EXPECT_TRUE(Input::GetKeyUp(Key::Z));

    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    b.button.x = 10;
    b.button.y = 30;
    Input::HandleEvent(b);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    // SDL counts y from the top, so with the window height set to 100 the event's 30 becomes 100 -
    // 30 = 70.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10, 70)); // origin at the bottom-left
    // The same event is reused, so button and position are those of the press.
    b.type = SDL_MOUSEBUTTONUP;
    Input::HandleEvent(b);
    EXPECT_TRUE(Input::PointerReleased());

    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // The text goes into a fixed array inside the event; snprintf keeps it in bounds and
    // terminated.
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "é");
    Input::HandleEvent(t);
    EXPECT_EQ(Input::InputString(), "é");
    Input::BeginFrame();
    EXPECT_EQ(Input::InputString(), "");
    EXPECT_FALSE(Input::PointerReleased());
}

TEST_F(InputTest, TouchPhasesOverFrames) {
    Input::BeginFrame();
    Input::SetTouch(5, TouchPhase::Moved, {0, 0}); // never went down: ignored
    Input::SetTouch(1, TouchPhase::Began, {10, 10});
    Input::SetTouch(1, TouchPhase::Moved, {12, 10}); // stays Began in its first frame
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::BeginFrame();
    // A touch with no event in the new frame turns from Began to Stationary.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::SetTouch(1, TouchPhase::Moved, {20, 10});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is 20 - 12 = 8, measured from where the last frame left the finger. The earlier
    // move to 12 therefore counted even though the phase stayed Began.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(8, 0));
    Input::BeginFrame();
    Input::SetTouch(1, TouchPhase::Ended, {20, 10});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::PointerReleased());
    // An ended touch stays readable for the rest of its frame and goes away here.
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0); // out of range: an empty touch
}
