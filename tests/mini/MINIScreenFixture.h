#pragma once
// The application with the MINI screen and the template player, driven through the UI harness:
// a project made through the editor from generated media, saved, then opened in MINI mode or in
// the player with a scripted file picker standing in for the person's choice.
#include "editor/EditorFixture.h"
#include "medialayer/MediaLayerFixture.h"
#include "support/ScratchDataFolder.h"
#include "ui/UiShots.h"

#include "core/Config.h"
#include "media/QVUI.h"
#include "media/export/Exporter.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "project/FileManager.h"
#include "ui/mini/UIMINICanvas.h"
#include "ui/mini/UITP.h"
#include "ui/editor/newnode/DroppedFiles.h"

namespace QvTest {

using Quorvel::Data::BaseParam;
using Quorvel::Data::EMINIFlags;
using Quorvel::UI::UIMINICanvas;
using Quorvel::UI::UITP;

class MINIScreenTest : public EditorTestBase {
protected:
    void TearDown() override {
        Quorvel::Native::QVUI::SetPicker(nullptr);
        EditorTestBase::TearDown();
    }

    // Opens the editor and the MINI screen's hooks.
    void OpenEditor() {
        ASSERT_NE(Open(1280, 720), nullptr);
        UIMINICanvas::Install();
        // In place of the editor's file chooser: the person's choice.
        Quorvel::Native::QVUI::SetPicker(
            [this](const Quorvel::Native::QVUI::PickRequest&, Quorvel::Native::QVUI::Picked done) {
                ++picks;
                if (done) done(pickAnswer.empty() ? std::vector<std::string>{} : std::vector<std::string>{pickAnswer});
            });
    }
    // `ffmpeg` test source video of `seconds` at 30 frames a second.
    std::string Clip(const std::string& name, float seconds, int w = 320, int h = 180) {
        const std::string file = Scratch(name);
        EXPECT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=" + std::to_string(w) + "x" + std::to_string(h) +
                               ":rate=30:duration=" + std::to_string(seconds) + " -pix_fmt yuv420p",
                           file));
        return file;
    }
    std::shared_ptr<Node> Import(const std::string& file) {
        auto& root = Quorvel::OpenProject::Current().Root;
        const size_t before = root->ChildList->size();
        Quorvel::UI::DroppedFiles::Import(file);
        for (int i = 0; i < 600 && (root->ChildList->size() == before || root->IsLoading()); ++i) ui->Step();
        ui->Step(10);
        return root->ChildList->size() > before ? root->ChildList->back() : nullptr;
    }
    static std::shared_ptr<BaseParam> TransformParam(const std::shared_ptr<Node>& n, const std::string& name) {
        return n->Transform()->GetParam(name);
    }
    static void Expose(const std::shared_ptr<BaseParam>& p, const std::string& name, const std::string& group = "",
                       int order = 0) {
        p->SetMINI(EMINIFlags::Param);
        p->SetMININame(name);
        if (!group.empty()) p->_MINIGroup = group;
        p->MINIOrder = order;
    }
    static std::string ProjectFolder() {
        auto s = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
        return s ? s->ProjectPath() : "";
    }
    static void Save() { ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, true)); }

    // Opens the saved project in MINI mode, answering the media pick with `pick`.
    UIMINICanvas* OpenMINI(const std::string& folder, const std::string& pick) {
        pickAnswer = pick;
        if (!UIMINICanvas::OpenProject(folder)) {
            std::fprintf(stderr, "log: can't open %s\n", folder.c_str());
            return nullptr;
        }
        UIMINICanvas* m = UIMINICanvas::Existing();
        for (int i = 0; i < 600 && !(m && m->IsShown() && m->Main()); ++i) ui->Step();
        ui->Step(20); // the first seek
        std::fprintf(stderr, "log: picks %d shown %d loading %d\n", picks, m && m->IsShown(),
                     Quorvel::Project::FileManager::Main().IsLoading());
        if (!(m && m->IsShown()))
            for (auto type : {Engine::LogType::Error, Engine::LogType::Warning, Engine::LogType::Log})
                for (const auto& line : log->Of(type)) std::fprintf(stderr, "log: %s\n", line.c_str());
        return m && m->IsShown() ? m : nullptr;
    }
    // Steps until the exporter stops; the finished file.
    std::string RunExport() {
        for (int i = 0; i < 4000 && App::Exporter && !App::Exporter->Stopped(); ++i) ui->Step();
        return App::Exporter && App::Exporter->Succeeded() ? App::Exporter->OutputPath() : "";
    }
    static int ProbedFrames(const std::string& file) {
        const std::string out = Probe("nb_read_frames", "v:0", file);
        const auto at = out.find('=');
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 1);
    }

    static std::string Scratch(const std::string& name) { return ScratchFile("mini/" + name).string(); }

    std::string pickAnswer;
    int picks = 0;
};

} // namespace QvTest
