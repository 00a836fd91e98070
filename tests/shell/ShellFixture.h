#pragma once
// A fresh scene driven through the toolkit's harness with the shell's templates, the overlay
// canvas and an editor layout (landscape unless a test says otherwise).
#include "ui/hooks/AppHooks.h"
#include "model/playback/PlaybackServices.h"
#include "ops/EditorHooks.h"
#include "project/ProjectHooks.h"
#include "props/text/TextViewServices.h"
#include "core/Config.h"
#include "core/StringTable/StringTable.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"
#include "support/BuildPaths.h"
#include "support/UiShotsAndTaps.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/editor/UILayout.h"
#include "ui/kit/UIOverlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace QvTest {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Application::ResetForTests();
        if (!Quorvel::StringTable::Instance()) static Quorvel::StringTable table(Quorvel::ELanguage::English);
        Quorvel::Config::Instance().SetOrientation(Quorvel::EOrientation::Landscape);
        ui = std::make_unique<Engine::UI::UiHarness>(800, 600);
        Quorvel::UI::RegisterShellTemplates();
        overlay = Quorvel::UI::UIOverlay::Create();
        // Constant pixel size 1: canvas units are screen pixels, so the numbers read plainly.
        overlay->Scaler->uiScaleMode = Engine::UI::ScaleMode::ConstantPixelSize;
        overlay->Scaler->scaleFactor = 1.0f;
        editor = Engine::UI::CreateUiObject("Editor", nullptr);
        editor->AddComponent<Engine::UI::Canvas>();
        Engine::UI::RectOf(editor)->StretchToParent();
        layout = editor->AddComponent<Quorvel::UI::UILayout>();
        layout->Reset();
        ui->Step();
    }
    void TearDown() override {
        Quorvel::UI::ModalStack::Clear();
        ui.reset();
        Engine::Application::ResetForTests();
        Quorvel::Config::Instance().SetOrientation(Quorvel::EOrientation::Landscape);
        Quorvel::UI::AppHooks::Reset();
        Quorvel::Project::ProjectHooks::Reset();
        Quorvel::Ops::EditorHooks::Reset();
        Quorvel::Logic::PlaybackServices::Reset();
        Quorvel::Text::TextViewServices::Reset();
    }

    std::unique_ptr<Engine::UI::UiHarness> ui;
    Quorvel::UI::UIOverlay* overlay = nullptr;
    Engine::SceneObject* editor = nullptr;
    Quorvel::UI::UILayout* layout = nullptr;
};

// The build folder's shell-shots/, where the tests write the pictures they draw.
inline std::string ShotPath(const std::string& name) { return ShotIn("shell-shots", name); }

} // namespace QvTest
