// Playing the project in the editor starts the audio output on the root's mix; stopping stops it.
#include "AppFixture.h"

#include "core/Context.h"
#include "media/audio/AudioSampler.h"
#include "model/OpenProject.h"
#include "model/playback/FetchManager.h"
#include "model/nodes/DataProjectSetting.h"
#include "project/FileManager.h"

#include <cstdlib>

namespace QvTest {
namespace {

// Checks that the audio sampler follows the open project. One test drives it through the fetch
// manager's play and stop, the other through saving, loading and lengthening a project that is not
// played. Both launch the application, step frames so that the sampler can catch up, and compare
// its project with the root's timeline.
class AppAudio : public AppTestBase {
protected:
    void SetUp() override {
        // Set before the base set-up, so the choice of driver is in the environment before the
        // test can open an audio device; SDL's dummy driver needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AppTestBase::SetUp();
    }
};

TEST_F(AppAudio, PlayingTheProjectPlaysItsMixAndStoppingStopsIt) {
    Launch();
    ASSERT_TRUE(Quorvel::OpenProject::Current().Root && Quorvel::OpenProject::Current().FetchMgr && App::AudioSampler);
    AddLayer(Quorvel::OpenProject::Current().Root, 2.0f);
    Quorvel::OpenProject::Current().Context->Node = Quorvel::OpenProject::Current().Root;
    Quorvel::OpenProject::Current().FetchMgr->SetNode(Quorvel::OpenProject::Current().Root);
    EXPECT_FALSE(App::AudioSampler->IsPlaying());

    Quorvel::OpenProject::Current().FetchMgr->Play();
    // The start may take some frames, so up to five are stepped; the loop ends early once the
    // sampler plays, and the assertion after it catches a start that did not happen.
    for (int i = 0; i < 5 && !App::AudioSampler->IsPlaying(); ++i) Engine::Application::Step();
    ASSERT_TRUE(App::AudioSampler->IsPlaying());
    auto project = App::AudioSampler->GetProject();
    ASSERT_TRUE(project && project->source);
    EXPECT_FLOAT_EQ(project->duration, Quorvel::OpenProject::Current().Root->GetTimeLineDuration());

    // Playing again reuses the same mix of the same root.
    Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    // No frame is stepped after the stop, so it has to reach the sampler within the call.
    EXPECT_FALSE(App::AudioSampler->IsPlaying());
    Quorvel::OpenProject::Current().FetchMgr->Play();
    for (int i = 0; i < 5 && !App::AudioSampler->IsPlaying(); ++i) Engine::Application::Step();
    EXPECT_EQ(App::AudioSampler->GetProject()->source, project->source);
    Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    Quit();
}

// A headless playing run has no one to hear it: playing follows the project's sound as ever (its
// mix and analysis are there for audio bands) but leaves the audio device closed.
TEST_F(AppAudio, WithoutSoundOutputPlayingOpensNoDevice) {
    struct Restore {
        ~Restore() { App::SoundOutput = true; }
    } restore;
    App::SoundOutput = false;
    Launch();
    ASSERT_TRUE(Quorvel::OpenProject::Current().Root && Quorvel::OpenProject::Current().FetchMgr && App::AudioSampler);
    AddLayer(Quorvel::OpenProject::Current().Root, 2.0f);
    Quorvel::OpenProject::Current().Context->Node = Quorvel::OpenProject::Current().Root;
    Quorvel::OpenProject::Current().FetchMgr->SetNode(Quorvel::OpenProject::Current().Root);
    Quorvel::OpenProject::Current().FetchMgr->Play();
    for (int i = 0; i < 5; ++i) Engine::Application::Step();
    EXPECT_TRUE(Quorvel::OpenProject::Current().FetchMgr->IsPlaying());
    EXPECT_FALSE(App::AudioSampler->IsPlaying());
    EXPECT_FALSE(App::AudioSampler->Output().IsOpen());
    auto project = App::AudioSampler->GetProject();
    ASSERT_TRUE(project && project->source);
    EXPECT_FLOAT_EQ(project->duration, Quorvel::OpenProject::Current().Root->GetTimeLineDuration());
    Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    Quit();
}

// Audio bands and spectrum effects read the sound of the project just opened, before any play.
TEST_F(AppAudio, TheSoundAnalysisFollowsTheOpenedProjectWithoutPlaying) {
    Launch();
    ASSERT_TRUE(App::AudioSampler);
    AddLayer(Quorvel::OpenProject::Current().Root, 4.0f);
    auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    settings->ProjectGUID = "a0d10000-0000-4000-8000-0000000000b1";
    auto& files = Quorvel::Project::FileManager::Main();
    ASSERT_TRUE(files.SaveProject(false, false));
    App::AudioSampler->Dispose(); // as after a start on the home screen: no analysis made yet
    ASSERT_TRUE(files.LoadProjectByDir(settings->ProjectPath()));
    // Loading goes on over frames: at most 20 are waited for, and one more lets the sampler take
    // up the opened root.
    for (int i = 0; i < 20 && files.IsLoading(); ++i) Engine::Application::Step();
    Engine::Application::Step();
    auto opened = Quorvel::OpenProject::Current().Root;
    ASSERT_TRUE(opened);
    ASSERT_FLOAT_EQ(opened->GetTimeLineDuration(), 4.0f);
    auto project = App::AudioSampler->GetProject();
    ASSERT_TRUE(project && project->source);
    EXPECT_FLOAT_EQ(project->duration, opened->GetTimeLineDuration());
    EXPECT_FALSE(App::AudioSampler->CurrentSamples().empty()) << "the analysis is ready";
    EXPECT_TRUE(App::AudioSampler->GetSpectrumData("probe", 3, 0.025f, 1.1f, 1.0f)) << "a frame's spectrum";
    EXPECT_FALSE(App::AudioSampler->IsPlaying());

    // A 6 s layer beside the 4 s one makes the project longer, and a single frame must be enough
    // for the sampler to notice.
    AddLayer(opened, 6.0f);
    Engine::Application::Step();
    EXPECT_FLOAT_EQ(App::AudioSampler->GetProject()->duration, opened->GetTimeLineDuration())
        << "a longer project is analysed to its new end";
    EXPECT_EQ(App::AudioSampler->GetProject()->source, project->source) << "the same root keeps its mix";
    Quit();
}

} // namespace
} // namespace QvTest
