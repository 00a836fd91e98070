// Playing the project in the editor starts the audio output on the root's mix; stopping stops it.
#include "AppFixture.h"

#include "core/Context.h"
#include "media/audio/AudioSampler.h"
#include "model/OpenProject.h"
#include "model/playback/FetchManager.h"

#include <cstdlib>

namespace QvTest {
namespace {

class AppAudio : public AppTestBase {
protected:
    void SetUp() override {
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
    for (int i = 0; i < 5 && !App::AudioSampler->IsPlaying(); ++i) Engine::Application::Step();
    ASSERT_TRUE(App::AudioSampler->IsPlaying());
    auto project = App::AudioSampler->GetProject();
    ASSERT_TRUE(project && project->source);
    EXPECT_FLOAT_EQ(project->duration, Quorvel::OpenProject::Current().Root->GetTimeLineDuration());

    // Playing again reuses the same mix of the same root.
    Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    EXPECT_FALSE(App::AudioSampler->IsPlaying());
    Quorvel::OpenProject::Current().FetchMgr->Play();
    for (int i = 0; i < 5 && !App::AudioSampler->IsPlaying(); ++i) Engine::Application::Step();
    EXPECT_EQ(App::AudioSampler->GetProject()->source, project->source);
    Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    Quit();
}

} // namespace
} // namespace QvTest
