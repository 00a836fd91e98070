#pragma once
// What the UI tests share: where they write the pictures they draw for a person to look at (a
// folder of the build folder, never a fixed temporary path), and a tap that waits for the panels
// to settle (a deferred layout, then the dispatcher's follow-up).
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiHarness.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace QvTest {

// `name` in the build folder's `folder`/, the folder made.
inline std::string ShotIn(const std::string& folder, const std::string& name) {
    const auto dir = std::filesystem::path(QvTest::QuorvelBin()).parent_path() / folder;
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Taps a shown object, then steps the two frames its panel takes to settle.
inline void TapAndSettle(Engine::UI::UiHarness& ui, const Engine::SceneObject* o) {
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->ActiveInHierarchy()) << o->Name();
    ui.Tap(o);
    ui.Step(2);
}

} // namespace QvTest
