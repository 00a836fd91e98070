#pragma once
// The editor with layers imported from files made by the test, and the status bar's icons and
// menus driven by taps.
#include "EditorFixture.h"
#include "model/OpenProject.h"

#include "core/Context.h"
#include "medialayer/MediaLayerFixture.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIPopMenuItem.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/newnode/DroppedFiles.h"

#include <chrono>
#include <thread>

namespace QvTest {

using Quorvel::UI::UIPopMenu;
using Quorvel::UI::UIPopMenuItem;
using Quorvel::UI::UIStatus;

class StatusBar : public EditorTestBase {
protected:
    static constexpr const char* Bar = "EditorCanvas/LandscapeRight/Status/";

    // Imports `file` as a layer, selects it and lets the editor re-show its panels for it (the
    // layer strip does this on a tap).
    std::shared_ptr<Quorvel::Logic::Node> Import(const std::string& file) {
        const size_t before = Layers();
        Quorvel::UI::DroppedFiles::Import(file);
        for (int i = 0; i < 600 && (Layers() == before || Quorvel::OpenProject::Current().Root->IsLoading()); ++i)
            ui->Step();
        if (Layers() == before) return nullptr;
        ui->Step(30); // the editor re-shows its panels once the import has settled
        auto layer = Quorvel::OpenProject::Current().Root->ChildList->back();
        Quorvel::OpenProject::Current().Context->Node = layer;
        Status()->Activate(UIStatus::EType::Node, layer);
        ui->Step(3);
        return Status()->ShownNode();
    }
    static size_t Layers() {
        auto& root = Quorvel::OpenProject::Current().Root;
        return root && root->ChildList ? root->ChildList->size() : 0;
    }
    static UIStatus* Status() { return Editor()->Status; }
    void TapIcon(const std::string& name) {
        Engine::SceneObject* o = Find(std::string(Bar) + "IconGroup/" + name);
        ASSERT_NE(o, nullptr) << name;
        ui->Tap(o);
        ui->Step(2);
    }
    // One frame after a short real-time wait: decoders seek on their own task, in real time.
    void StepWaiting() {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ui->Step();
    }
    // Taps `root` + `path` and runs a frame.
    void TapAt(const std::string& root, const std::string& path) {
        Engine::SceneObject* o = Find(root + path);
        ASSERT_NE(o, nullptr) << path;
        ui->Tap(o);
        ui->Step();
    }
    static std::vector<std::string> Rows(UIPopMenu* m) {
        std::vector<std::string> texts;
        for (auto* item : m->ItemList()) texts.push_back(static_cast<UIPopMenuItem*>(item)->Text->Text());
        return texts;
    }
    // Taps the open menu's row whose text is `text`.
    void Choose(const std::string& text) {
        UIPopMenu* m = Status()->OpenedMenu();
        ASSERT_NE(m, nullptr);
        for (auto* item : m->ItemList())
            if (static_cast<UIPopMenuItem*>(item)->Text->Text() == text) {
                ui->Tap(item->Owner());
                ui->Step(2);
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }

    QvTest::TempDir media;
};

} // namespace QvTest
