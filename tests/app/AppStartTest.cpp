// Start-up of the application object: what each phase has done, the start line, the start
// count, export recovery, the shipped samples and fonts, the phone-only prompts, and the
// project named on the command line.
#include "support/ScratchDataFolder.h"
#include "AppFixture.h"

#include "core/AssetManager.h"
#include "core/Config.h"
#include "core/Dispatcher.h"
#include "core/ObjectPool.h"
#include "core/PlayerConfig.h"
#include "core/StringTable/StringTable.h"
#include "core/URLManager.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/ShellTemplates.h"
#include "engine/app/Time.h"
#include "engine/gpu/GpuCaps.h"
#include "engine/textmesh/FontFace.h"
#include "engine/platform/Platform.h"
#include "media/QVAssetVideo.h"
#include "core/Extension.h"
#include "mini/MINISamples.h"
#include "mini/MINIUtils.h"
#include "model/params/BaseParam.h"
#include "support/Text.h"
#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/media/MediaLayerServices.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/FetchManager.h"
#include "project/FileManager.h"
#include "project/MediaRegistry.h"
#include "project/ProjectLibrary.h"
#include "support/BuildPaths.h"
#include "render/RenderManager.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

using namespace QvTest;
using Engine::Prefs;
using Quorvel::Env;
using Quorvel::PlayerConfig;

namespace {

// Makes the missing parent folders first, because an ofstream creates none and its failure would
// go unnoticed here. An existing file is overwritten. The temporary stream closes at the end of
// the statement, so the text is on disk before the next call reads it.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as an empty string, so a comparison with expected text fails both when the
// file is absent and when its content differs. The empty braces stand for the end-of-stream
// iterator.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Adds nothing to AppTestBase; it only gives the tests their suite name. The app pointer, the
// captured log and helpers such as Create, Launch, Quit and IndexOf are used as inherited.
class AppStart : public AppTestBase {};

TEST_F(AppStart, CreationThenStartInTheirOrder) {
    // The markers and the frame rate are given values the start has to change, so that the 0, 0
    // and 60 expected after the first step can't be mere defaults.
    Prefs::SetInt("CrashCheck", 1);
    Prefs::SetInt("PauseCheck", 1);
    Engine::Time::SetTargetFrameRate(0);

    // Create stops before the second phase, which runs only when the application steps. The checks
    // before and after the first Step rely on this split.
    Create();
    // Creation: the instance, the managers, the command buffer and the start count; nothing of
    // the second phase yet.
    ASSERT_EQ(App::Instance(), app);
    EXPECT_EQ(PlayerConfig::AppStartedCount(), 1);
    EXPECT_TRUE(fs::is_directory(Env::ProjectBaseDir()));
    EXPECT_NE(Quorvel::OpenProject::Current().FetchMgr, nullptr);
    EXPECT_NE(App::Exporter, nullptr);
    EXPECT_NE(App::AudioSampler, nullptr);
    EXPECT_NE(App::Dispatcher(), nullptr);
    EXPECT_NE(App::ObjectPool(), nullptr);
    EXPECT_NE(App::AssetManager(), nullptr);
    EXPECT_NE(App::URL(), nullptr);
    EXPECT_NE(Quorvel::StringTable::Instance(), nullptr);
    EXPECT_NE(Quorvel::Renderer::RenderManager::SharedCommandBuffer, nullptr);
    EXPECT_EQ(App::s_low_memory_showed_count, 1);
    EXPECT_EQ(Quorvel::OpenProject::Current().Context, nullptr);
    EXPECT_EQ(Quorvel::OpenProject::Current().Output, nullptr);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, nullptr);
    EXPECT_EQ(IndexOf("App Started:"), -1);
    // Still 1 after creation: the marker is cleared in the second phase, not in the constructor's.
    EXPECT_EQ(Prefs::GetInt("CrashCheck"), 1);

    Engine::Application::Step();
    // Start: markers reset, 60 fps, context and output, the start line, then the new project.
    EXPECT_EQ(Engine::Time::TargetFrameRate(), 60);
    EXPECT_EQ(Prefs::GetInt("CrashCheck"), 0);
    EXPECT_EQ(Prefs::GetInt("PauseCheck"), 0);
    ASSERT_NE(Quorvel::OpenProject::Current().Context, nullptr);
    ASSERT_NE(Quorvel::OpenProject::Current().Output, nullptr);
    ASSERT_NE(Quorvel::OpenProject::Current().Root, nullptr);
    EXPECT_TRUE(App::URL()->Loaded());
    // IndexOf gives the position of a line in InfoLines, or -1 when there is none, so comparing
    // two positions shows which line was logged first.
    const int started = IndexOf("App Started:");
    const int newProject = IndexOf("New Project");
    ASSERT_GE(started, 0);
    EXPECT_GT(newProject, started);
    EXPECT_EQ(InfoLines()[newProject], "New Project(Prop)");
    EXPECT_EQ(Quorvel::Config::Instance().Orientation(), Quorvel::EOrientation::Landscape); // 1280 x 720

    // Later frames start nothing again.
    Engine::Application::Step();
    Engine::Application::Step();
    // Searching backwards from position 0 can match only at the start of the line, so rfind works
    // as a prefix test; its bool result adds 0 or 1 to the count.
    int startLines = 0, newProjects = 0;
    for (const auto& l : InfoLines()) {
        startLines += l.rfind("App Started:", 0) == 0;
        newProjects += l.rfind("New Project", 0) == 0;
    }
    EXPECT_EQ(startLines, 1);
    EXPECT_EQ(newProjects, 1);
}

TEST_F(AppStart, StartLineNamesVersionDeviceSystemAndGraphics) {
    Launch();
    const int i = IndexOf("App Started:");
    ASSERT_GE(i, 0);
    const std::string line = InfoLines()[i];
    // Each field is a run of characters other than the bar, and regex_match must cover the whole
    // line, so an extra field or a bar inside a value fails the match. The fifth group, DeviceStr,
    // only has to be present; its value isn't compared.
    const std::regex form(
        R"(App Started:App Version:([^|]*)\|DeviceModel:([^|]*)\|OS:([^|]*)\|GraphicsDevice:([^|]*)\|DeviceStr:([^|]*)\(Prop\))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, form)) << line;
    EXPECT_EQ(m[1], "7.7.1");
    EXPECT_EQ(m[2], Engine::Platform::DeviceModel());
    EXPECT_EQ(m[3], Engine::Platform::OperatingSystem());
    EXPECT_EQ(m[4], Engine::GpuCaps::Get().renderer);
    // A renderer name is demanded only when the tests have a graphics device; without one, an
    // empty name that equals the one in GpuCaps is accepted.
    if (SharedGfx()) EXPECT_FALSE(m[4].str().empty());
}

TEST_F(AppStart, EveryStartCountsOnce) {
    // With 41 stored, the three launches must read 42, 43 and 44. The count therefore has to
    // outlive both Quit and ResetForTests, and the second frame of each Launch(2) must not raise
    // it again.
    PlayerConfig::SetAppStartedCount(41);
    for (int expected : {42, 43, 44}) {
        Launch(2);
        EXPECT_EQ(PlayerConfig::AppStartedCount(), expected);
        Quit();
        Engine::Application::ResetForTests();
    }
}

TEST_F(AppStart, MediaLayerWorkIsDeferredOnTheDispatcher) {
    Launch(2);
    auto& media = Quorvel::Logic::MediaLayerServices::Get();
    int ran = 0;
    // The job must not run inside the call, so ran is still 0 right after it. Four steps leave
    // room for the delay, and a final count of exactly 1 also shows that the job isn't repeated.
    // The lambda holds ran by reference, so the steps have to happen within this test.
    media.Enqueue([&] { ++ran; }, 2);
    EXPECT_EQ(ran, 0);
    for (int i = 0; i < 4; ++i) Engine::Application::Step();
    EXPECT_EQ(ran, 1) << "the time props' deferred rebuilds run a few frames later";
    // The path points at no file on purpose: a node is expected anyway, because only the
    // registration of the kind is being tested.
    EXPECT_TRUE(Quorvel::Project::MediaRegistry::MakeMediaNode(Quorvel::Logic::EMedia::Image, "/nowhere.png"))
        << "the application knows the media layer kinds";
    Quit();
}

TEST_F(AppStart, AnIphonePauseReleasesTheVideoDecoders) {
    Launch(2);
    ASSERT_TRUE(Quorvel::OpenProject::Current().Root);
    const std::string clip = QvTest::ScratchFile("qv-app-pause.mp4").string();
    // Makes a real one-second H.264 clip of 32 by 24 pixels at 30 frames per second, since the
    // decoder needs something it can open. ffmpeg with libx264 must be installed, or the test
    // fails here instead of being skipped. The option -y overwrites a clip left by an earlier run.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=s=32x24:r=30:d=1 -c:v libx264 '" +
                           clip + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    // The test keeps its own shared pointer beside the one handed to the layer, so it can look at
    // the decoder handle after the pause.
    auto video = std::make_shared<Quorvel::Native::QVAssetVideo>(1.0f, nullptr);
    ASSERT_TRUE(video->Init(clip));
    auto layer = Node::New<Quorvel::Logic::NodeMediaVideo>(video, nullptr);
    // The pause call takes only a flag and names no video, so the layer is put into the open
    // project first.
    Quorvel::OpenProject::Current().Root->AddChild(layer);
    // The platform is changed only around the pause and put back before the checks, so that the
    // rest of the test, Quit included, runs as on a desktop.
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Iphone);
    app->OnApplicationPause(true);
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    EXPECT_EQ(video->Handle(), nullptr) << "the decoder is freed; the next request opens it again";
    // With an error code, a clip that can't be removed doesn't throw and so doesn't fail the test.
    std::error_code ec;
    fs::remove(clip, ec);
    Quit();
}

TEST_F(AppStart, HomeScreenShowingOpensNoProject) {
    // Set before Launch, because the choice between home screen and new project falls during the
    // start. In this state Context and Output exist while Root is null, so code that runs behind
    // the home screen can't count on a root.
    Quorvel::UI::AppHooks::Get().HomeActive = [] { return true; };
    Launch(2);
    EXPECT_NE(Quorvel::OpenProject::Current().Context, nullptr);
    EXPECT_NE(Quorvel::OpenProject::Current().Output, nullptr);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, nullptr);
    EXPECT_EQ(IndexOf("New Project"), -1);
}

TEST_F(AppStart, ExportCheckRecovery) {
    using Quorvel::EPlatform;
    // One row is the state a previous run left behind and the reaction expected from the next
    // start. For example, check 2 on Android asks and goes to 0, while the same 2 on Linux shows a
    // message instead; check 1 with a project retries and stays 1; 3 and 0 do nothing.
    struct Case {
        int check;
        std::string guid;
        EPlatform platform;
        int checkAfter;
        bool asks;  // the desktop-version question (phones)
        bool tells; // what to change before exporting again (desktop)
        bool retries;
    } cases[] = {
        {2, "", EPlatform::Android, 0, true, false, false}, // the desktop-version question, once
        {2, "abc-guid", EPlatform::Android, 0, true, false, false},
        {2, "abc-guid", EPlatform::Linux, 0, false, true, false}, // a desktop user is not sent to download it
        {1, "abc-guid", EPlatform::Linux, 1, false, false, true}, // re-run in retry mode
        {1, "", EPlatform::Linux, 1, false, false, false},        // nothing without a project
        {3, "abc-guid", EPlatform::Linux, 3, false, false, false},
        {0, "abc-guid", EPlatform::Linux, 0, false, false, false},
    };
    // The partial video a killed export leaves goes once the start has warned of it; a stored
    // path to anything but the encoder's ".part" file is left alone.
    const fs::path scratch = fs::path(Engine::Platform::PersistentDataPath()) / "export-recovery";
    fs::create_directories(scratch);
    const fs::path part = scratch / "Holiday.mp4.part", other = scratch / "Holiday.mp4";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.check) + " " + c.guid + " " + std::to_string(static_cast<int>(c.platform)));
        // The platform stays set for the whole row, including the second start further down, and
        // goes back to Linux only after the loop.
        Env::SetPlatform(c.platform);
        Prefs::SetInt("ExportCheck", c.check);
        Prefs::SetString("Export_PROJ_GUID", c.guid);
        // Written anew for each row, because a row that warns has its partial file deleted.
        WriteFile(part, "partial");
        Prefs::SetString("Export_PART", part.string());
        std::vector<std::string> infos;
        Quorvel::UI::AppHooks::Get().Info = [&](const std::string& t, const std::string& m, const std::string&) {
            infos.push_back(t + "|" + m);
        };
        bool warning = false;
        std::string title, ok, cancel, retryDir;
        int asks = 0, retries = 0;
        bool retryMode = false;
        std::function<void()> download;
        // Besides counting, the hook keeps the callback of the first button, so the test can press
        // that button later, once the start is over.
        Quorvel::UI::AppHooks::Get().Ask = [&](bool w, const std::string& t, const std::string&, const std::string& o,
                                               const std::string& n, std::function<void()> onOk) {
            ++asks;
            download = std::move(onOk);
            warning = w;
            title = t;
            ok = o;
            cancel = n;
        };
        Quorvel::UI::AppHooks::Get().BatchExporterActivate = [&](const std::string& dir, bool retry) {
            ++retries;
            retryDir = dir;
            retryMode = retry;
        };
        Launch();
        // Read right after the start: a 2 has been cleared to 0, while a 1 stays 1 even when the
        // retry was requested. Raising it is left to the exporter, whose part the test plays
        // below.
        EXPECT_EQ(Prefs::GetInt("ExportCheck"), c.checkAfter);
        EXPECT_EQ(asks, c.asks ? 1 : 0);
        EXPECT_EQ(retries, c.retries ? 1 : 0);
        // The Info hook receives text keys here, whereas the Ask hook receives finished text,
        // which is why the title below is compared with a StringTable lookup.
        if (c.tells) EXPECT_EQ(infos, std::vector<std::string>{"_info_export_check_title|_info_export_check_pc"});
        else EXPECT_TRUE(infos.empty()) << infos.front();
        // Since the message arrived only as a key, this makes sure the table has words for it.
        EXPECT_FALSE(Quorvel::StringTable::GetString("_info_export_check_pc").empty());
        if (c.asks) {
            EXPECT_TRUE(warning);
            EXPECT_EQ(title, Quorvel::StringTable::GetString("_info_export_check_title"));
            EXPECT_EQ(ok, Quorvel::StringTable::GetString("_goto_download"));
            EXPECT_EQ(cancel, Quorvel::StringTable::GetString("_no_tanks"));
            // Its first button opens the desktop version's page.
            std::vector<std::string> opened;
            // Replaces the opener so that no browser starts, and returns true to report success.
            // The lambda refers to the local vector, so it is taken out again right after the
            // button is pressed.
            Engine::Platform::SetURLOpener([&](const std::string& url) {
                opened.push_back(url);
                return true;
            });
            // Stops the test if no callback came, because calling an empty std::function throws.
            ASSERT_TRUE(download);
            download();
            Engine::Platform::SetURLOpener(nullptr);
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_NE(opened[0].find("/download/"), std::string::npos) << opened[0];
        }
        if (c.retries) {
            // The folder is built from the projects folder and the stored GUID, so abc-guid
            // becomes a subfolder of ProjectBaseDir. The test never creates that folder: the
            // stored GUID alone is enough for the retry to be requested.
            EXPECT_EQ(fs::path(retryDir), fs::path(Env::ProjectBaseDir()) / c.guid);
            EXPECT_TRUE(retryMode);
            // The retry's own export start raises the counter, as the exporter does; a retry that
            // dies too ends in the message at the next start, not in a loop.
            Prefs::SetInt("ExportCheck", Prefs::GetInt("ExportCheck") + 1);
        }
        // The partial file goes exactly when the start reacted in one of the three ways. With
        // check 1 and no GUID nothing is said, so the file must still be there.
        const bool warned = c.asks || c.tells || c.retries;
        EXPECT_EQ(fs::exists(part), !warned);
        // Asked again at the next start, nothing more is said.
        if (warned) {
            // A second start on the same stored keys, with new hooks. Quit and ResetForTests come
            // first so that Launch can build the application again in the same process.
            Quit();
            Engine::Application::ResetForTests();
            Quorvel::UI::AppHooks::Reset();
            int said = 0;
            Quorvel::UI::AppHooks::Get().Ask = [&](bool, const std::string&, const std::string&, const std::string&,
                                                   const std::string&, std::function<void()>) { ++said; };
            Quorvel::UI::AppHooks::Get().Info = [&](const std::string&, const std::string&, const std::string&) {
                ++said;
            };
            Quorvel::UI::AppHooks::Get().BatchExporterActivate = [&](const std::string&, bool) { ++retries; };
            Launch();
            // The counter retries isn't reset for the second start. A retry row arrives with 1 and
            // gains one message, which makes 2; an asking or telling row arrives with 0, and its
            // check is already cleared, so the sum stays 0.
            EXPECT_EQ(said + retries, c.retries ? 2 : 0);
            if (c.retries) {
                EXPECT_EQ(said, 1) << "the desktop message, once";
                // The test had raised the counter from 1 to 2, so this start took the desktop
                // message path of the third row, which clears the key.
                EXPECT_EQ(Prefs::GetInt("ExportCheck"), 0);
                Quit();
                Engine::Application::ResetForTests();
                // A third start with the key at 0: the sum must stay 2, so the chain is one retry,
                // one message, then silence.
                Launch();
                EXPECT_EQ(said + retries, 2) << "the start after that does nothing";
            }
        }
        Quit();
        Engine::Application::ResetForTests();
        Quorvel::UI::AppHooks::Reset();
    }
    Env::SetPlatform(EPlatform::Linux);
    // Check 1 with a GUID is a state in which the loop saw the partial file deleted. Only the
    // missing .part ending differs here, so that ending alone has to save the finished video.
    WriteFile(other, "a finished video");
    Prefs::SetInt("ExportCheck", 1);
    Prefs::SetString("Export_PROJ_GUID", "abc-guid");
    Prefs::SetString("Export_PART", other.string());
    Launch();
    EXPECT_TRUE(fs::exists(other));
    Quit();
    fs::remove_all(scratch);
}

// The re-run of an export cut short starts behind the loading overlay, which darkens first.
TEST_F(AppStart, ExportRecoveryRunsBehindTheLoadingOverlay) {
    // The templates are registered before the overlay is created, and the overlay stands before
    // Launch, so that the start finds it when it reaches the recovery.
    Quorvel::UI::RegisterShellTemplates();
    Quorvel::UI::UIOverlay* overlay = Quorvel::UI::UIOverlay::Create();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->Loading, nullptr);
    Prefs::SetInt("ExportCheck", 1);
    Prefs::SetString("Export_PROJ_GUID", "abc-guid");
    int retries = 0;
    // Starts outside the range of an alpha value, so a retry that never happened can't pass for
    // the expected 0.8.
    float alphaAtRetry = -1.0f;
    Quorvel::UI::AppHooks::Get().BatchExporterActivate = [&](const std::string&, bool retry) {
        EXPECT_TRUE(retry);
        ++retries;
        alphaAtRetry = overlay->Loading->Alpha();
    };
    Launch();
    // In ExportCheckRecovery, where the test creates no overlay, the retry has been requested by
    // the time Launch returns. With an overlay it has to wait for later frames.
    EXPECT_EQ(retries, 0) << "the overlay darkens before the project is read";
    EXPECT_TRUE(overlay->Loading->Shown());
    // Stops at the first retry, and after 120 frames at the latest, so a retry that never comes
    // fails the next check instead of hanging the test.
    for (int i = 0; i < 120 && retries == 0; ++i) Engine::Application::Step();
    EXPECT_EQ(retries, 1);
    EXPECT_NEAR(alphaAtRetry, 0.8f, 0.01f);
    Quit();
}

// A settings file that is no database is replaced at the start, and the user hears of it there,
// with where the damaged file went; a sound one says nothing.
TEST_F(AppStart, ADamagedSettingsFileIsToldAtTheStart) {
    // The order matters: the sound round opens the file that the damaged round's start put in
    // place. The set-aside copy is still lying beside it then, and must not bring the message
    // back.
    for (bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        const fs::path file = fs::path(Engine::Platform::PersistentDataPath()) / "prefs.db";
        // The settings are closed before their file is overwritten, so the damaged bytes are met
        // at the next opening and not behind an open database.
        Prefs::Close();
        if (damaged) {
            std::error_code ec;
            // Removes a set-aside copy from an earlier run, so that the one found after Launch was
            // made by this start.
            fs::remove(fs::path(file.string() + Prefs::DamagedSuffix), ec);
            WriteFile(file, std::string(3000, '\x5A'));
        }
        std::vector<std::string> infos;
        AppHooks::Get().Info = [&](const std::string& t, const std::string& m, const std::string&) {
            infos.push_back(t + "|" + m);
        };
        Launch();
        if (damaged) {
            ASSERT_EQ(infos.size(), 1u);
            // The title arrives as a key, but the message as finished text: the translated
            // sentence, a line break, then the full path of the settings file with the damaged
            // suffix added.
            EXPECT_EQ(infos[0], "_info_storage_title|" + Quorvel::StringTable::GetString("_info_prefs_replaced") +
                                    "\n" + file.string() + Prefs::DamagedSuffix);
            EXPECT_TRUE(fs::exists(file.string() + Prefs::DamagedSuffix));
        } else {
            EXPECT_TRUE(infos.empty()) << infos.front();
        }
        Quit();
        Engine::Application::ResetForTests();
        AppHooks::Reset();
    }
}

TEST_F(AppStart, ShippedSamplesAndFontsAreCopiedOnce) {
    const fs::path ro = fs::path(Engine::Platform::PersistentDataPath()) / "readonly-fixture";
    fs::remove_all(ro);
    const std::string sample = "0bd5f0b1-cf5f-40cd-9e84-7b95c0a5e221";
    // The sample and the fonts are short marker texts, not valid files. The copy is judged by its
    // bytes alone, and the start must log no error over them.
    WriteFile(ro / "MINIProj" / sample / "_glow.qv", "{}");
    WriteFile(ro / "Fonts" / "English" / "Alata.ttf", "alata");
    WriteFile(ro / "Fonts" / "Chinese" / "NotoSansSC.ttf", "noto-1");
    // Set before Launch, because the start copies from this folder.
    Quorvel::Project::FileManager::SetReadOnlyDataDir(ro.string());
    const fs::path fonts = Env::FontDir();
    const fs::path noto = fonts / "Chinese" / "NotoSansSC.ttf";

    // First run: the samples and the whole font tree.
    Launch();
    EXPECT_EQ(ReadFile(fs::path(Env::ProjectBaseDir()) / sample / "_glow.qv"), "{}");
    EXPECT_EQ(ReadFile(fonts / "English" / "Alata.ttf"), "alata");
    EXPECT_EQ(ReadFile(noto), "noto-1");
    EXPECT_TRUE(log->Errors().empty());
    Quit();

    // The rows build on each other through the files on disk. The first start left noto-1; the
    // first row replaces it with noto-2 and sets the key; the second row ships noto-3 but still
    // finds noto-2, because the key is 1; the third row deletes the file and gets noto-4 in spite
    // of the key.
    struct Step {
        std::string shipped;   // the shipped Chinese font at this start
        int oldFontFixed;      // the key before this start
        bool removeInstalled;  // the installed Chinese font deleted before this start
        std::string installed; // the installed font after the start
    } steps[] = {
        {"noto-2", 0, false, "noto-2"}, // an old installation: replaced once
        {"noto-3", 1, false, "noto-2"}, // fixed already: kept
        {"noto-4", 1, true, "noto-4"},  // missing: copied again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shipped);
        Engine::Application::ResetForTests();
        WriteFile(ro / "Fonts" / "Chinese" / "NotoSansSC.ttf", s.shipped);
        Prefs::SetInt("oldFontFixed", s.oldFontFixed);
        if (s.removeInstalled) fs::remove(noto);
        Launch();
        EXPECT_EQ(ReadFile(noto), s.installed);
        // The key ends at 1 in each row, whether the font was replaced, kept or copied again.
        EXPECT_EQ(Prefs::GetInt("oldFontFixed"), 1);
        Quit();
    }
    // The sample was copied once: a change of the shipped file does not reach the project.
    EXPECT_EQ(ReadFile(fs::path(Env::ProjectBaseDir()) / sample / "_glow.qv"), "{}");
}

TEST_F(AppStart, TheMINISamplesMadeForTheProgramJoinTheLibraryAtItsFirstStartOnly) {
    // Made as tools/setup makes them, into a read-only data folder of the test's.
    const fs::path ro = fs::path(Engine::Platform::PersistentDataPath()) / "readonly-samples";
    fs::remove_all(ro);
    // Runs the program itself as a child process to make the samples. The quotes keep paths with
    // spaces whole, and since the output is thrown away, the exit status is the only sign of
    // failure.
    const std::string make = std::string("'") + QuorvelBin() + "' --make-mini-samples '" + (ro / "MINIProj").string() +
                             "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Quorvel::Project::FileManager::SetReadOnlyDataDir(ro.string());

    Launch();
    // This reference is used again after Quit and ResetForTests below, so the list has to outlive
    // the application object.
    const auto& samples = Quorvel::MINI::MINISamples::All();
    ASSERT_FALSE(samples.empty());
    for (const auto& s : samples) {
        SCOPED_TRACE(s.Name);
        const fs::path folder = fs::path(Env::ProjectBaseDir()) / s.Guid;
        EXPECT_TRUE(fs::exists(folder / "official_mini")) << "the PRO library leaves it out";
        // This form of file_size throws when the file is missing, so a sample without a thumbnail
        // fails the test too, not only one whose thumbnail is empty.
        EXPECT_GT(fs::file_size(folder / Env::ThumbFileName), 0u) << "its tile has a picture";
        const auto info = Quorvel::Project::ProjectLibrary::GetProjectInfo(folder.string());
        EXPECT_TRUE(info.MINI) << "the MINI library lists it";
        EXPECT_EQ(info.Name, s.Name);
        // It opens as a template: a main layer whose video is the sample's own copy.
        auto root = Quorvel::Project::FileManager::Main().LoadRootByDir(folder.string());
        ASSERT_NE(root, nullptr);
        // Done before the asset path is read, because that path is then checked against the media
        // folder inside this very project.
        Quorvel::Project::FileManager::FixMediaPaths(*root, folder);
        // The cast gives null both when there is no main node and when it isn't a video; the next
        // line stops the test in either case.
        auto main = std::dynamic_pointer_cast<Quorvel::Logic::NodeMediaVideo>(root->GetMainMININode());
        ASSERT_NE(main, nullptr);
        const fs::path clip = main->GetAssetPath();
        EXPECT_EQ(clip.parent_path(), folder / Env::LocalMediaFolderName);
        EXPECT_TRUE(fs::is_regular_file(clip));
        // Its name and its controls' names and groups are text keys with words in each language.
        auto translated = [](const std::string& key) {
            // A key counts as translated when it begins with an underscore, neither lookup returns
            // the key itself, and the two languages differ. An English text copied into the
            // Chinese column therefore fails.
            if (key.rfind('_', 0) != 0) return false;
            std::string english = Quorvel::Extension::LocString(key), chinese;
            QvTest::InChinese([&] { chinese = Quorvel::Extension::LocString(key); });
            return english != key && chinese != key && chinese != english;
        };
        EXPECT_TRUE(translated(info.Name)) << info.Name;
        const auto exposed = Quorvel::MINI::MINIUtils::ExposedParams(*root);
        EXPECT_FALSE(exposed.empty());
        for (const auto& p : exposed) {
            // A control may have no name or group of its own, and a group may be empty; only those
            // that are set need a translation.
            if (p->_MININame) EXPECT_TRUE(translated(*p->_MININame)) << *p->_MININame;
            if (p->_MINIGroup && !p->_MINIGroup->empty()) EXPECT_TRUE(translated(*p->_MINIGroup)) << *p->_MINIGroup;
        }
    }
    Quit();

    // Once per installation: a sample the person deleted stays deleted.
    fs::remove_all(fs::path(Env::ProjectBaseDir()) / samples.front().Guid);
    Engine::Application::ResetForTests();
    Launch();
    EXPECT_FALSE(fs::exists(fs::path(Env::ProjectBaseDir()) / samples.front().Guid));
    Quit();
    fs::remove_all(ro);
}

TEST_F(AppStart, WithoutShippedFontsInstalledFontsStandInAndAUsersFontIsKept) {
    const fs::path ro = fs::path(Engine::Platform::PersistentDataPath()) / "readonly-no-fonts";
    fs::remove_all(ro);
    fs::create_directories(ro);
    Quorvel::Project::FileManager::SetReadOnlyDataDir(ro.string());
    const fs::path fonts = Env::FontDir();
    // Placed before the first start, in the same folder that Roboto goes into, so filling that
    // folder must neither clear it nor touch files already there.
    WriteFile(fonts / "English" / "Lobster.ttf", "the user's own");
    Launch();
    // The default text font opens as a font, and the Chinese one with it.
    for (const char* font : {"English/Roboto.ttf", "Chinese/NotoSansSC.ttf"}) {
        SCOPED_TRACE(font);
        ASSERT_TRUE(fs::exists(fonts / font));
        // Loading the file shows that it is a usable font; a name in the right place would not be
        // enough.
        EXPECT_NE(Engine::FontFace::Load((fonts / font).string()), nullptr);
    }
    EXPECT_EQ(ReadFile(fonts / "English" / "Lobster.ttf"), "the user's own");
    EXPECT_TRUE(log->Contains("installed fonts stand in for them"));
    EXPECT_TRUE(log->Errors().empty());
    Quit();
    // The next start finds them in place and says nothing.
    Engine::Application::ResetForTests();
    // The old capture still holds the message from the first start, so without a new one the check
    // below would fail.
    log = std::make_unique<LogCapture>();
    Launch();
    EXPECT_FALSE(log->Contains("installed fonts stand in"));
}

TEST_F(AppStart, FailedCopyIsLoggedAndStartGoesOn) {
    const fs::path ro = fs::path(Engine::Platform::PersistentDataPath()) / "readonly-broken";
    fs::remove_all(ro);
    WriteFile(ro / "Fonts" / "English" / "Alata.ttf", "alata"); // no Chinese font shipped
    // The shipped tree has an English font but no Chinese one, and the installed Chinese folder is
    // empty, so the start has nowhere to copy that font from.
    fs::create_directories(fs::path(Env::FontDir()) / "Chinese");
    Quorvel::Project::FileManager::SetReadOnlyDataDir(ro.string());
    Launch();
    bool reported = false;
    // Looks for the prefix among the logged errors and allows others beside it. The wording speaks
    // of mini projects, though the test is built around a missing font.
    for (const auto& e : log->Errors()) reported = reported || e.rfind("can't copy mini projects:", 0) == 0;
    EXPECT_TRUE(reported);
    EXPECT_GE(IndexOf("App Started:"), 0);
    EXPECT_NE(Quorvel::OpenProject::Current().Root, nullptr);
}

TEST_F(AppStart, PhoneRatingPromptOnItsStarts) {
    // The stored count is the one before Create, which raises it by one. So 13, 23 and 63 stand
    // for the 14th, 24th and 64th start, which prompt, while the 15th and 65th don't.
    struct Case {
        int countBefore;
        bool prompt;
    } cases[] = {{13, true}, {14, false}, {23, true}, {63, true}, {64, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countBefore);
        Engine::Application::ResetForTests();
        // Cleared for each row, so that a 1 found after Create was set by this row's prompt and
        // not by an earlier one.
        Prefs::SetInt("ReviewRequested", 0);
        PlayerConfig::SetAppStartedCount(c.countBefore);
        int asks = 0;
        // Starts as true, so the later check for false holds only if the hook really passed false.
        bool warning = true;
        std::string title;
        Quorvel::UI::AppHooks::Get().Ask = [&](bool w, const std::string& t, const std::string&, const std::string&,
                                               const std::string&, std::function<void()>) {
            ++asks;
            warning = w;
            title = t;
        };
        // Only the creation runs as a phone. No frame is stepped, yet the prompt is expected, so
        // it belongs to the first phase of the start.
        Quorvel::Env::SetPlatform(Quorvel::EPlatform::Android);
        Create();
        Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
        EXPECT_EQ(asks, c.prompt ? 1 : 0);
        EXPECT_EQ(Prefs::GetInt("ReviewRequested"), c.prompt ? 1 : 0);
        if (c.prompt) {
            EXPECT_FALSE(warning);
            EXPECT_EQ(title, "好评鼓励");
        }
        // Not on a desktop, whatever the count.
        Quit();
    }
    // Repeats the count of 13, which prompts on Android, with the platform back at Linux. The hook
    // is set anew because the previous one refers to variables of the finished loop.
    Engine::Application::ResetForTests();
    PlayerConfig::SetAppStartedCount(13);
    int asks = 0;
    Quorvel::UI::AppHooks::Get().Ask = [&](bool, const std::string&, const std::string&, const std::string&,
                                           const std::string&, std::function<void()>) { ++asks; };
    Create();
    EXPECT_EQ(asks, 0);
}

TEST_F(AppStart, CommandLineProjectIsOpened) {
    // A project saved by a first run.
    Launch();
    auto layer = AddLayer(Quorvel::OpenProject::Current().Root);
    layer->Name = "from the file";
    ASSERT_TRUE(App::FileManager().SaveProject(false, true));
    // Kept beyond Quit, because the table of cases below still reads the project's GUID from it.
    auto setting = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    const fs::path folder = setting->ProjectPath();
    fs::path file;
    // Finds the project file by its extension, so the test needn't know how the file is named. If
    // there were several, the last one visited would be taken.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".qv") file = e.path();
    ASSERT_FALSE(file.empty());
    Quit();

    struct Case {
        std::string arg;
        bool opens;
    } cases[] = {
        {file.string(), true},
        {folder.string(), true},
        {fs::path(setting->ProjectGUID).string(), true}, // a folder of the projects folder
        {(folder / "missing.qv").string(), false},
        {(fs::path(Engine::Platform::PersistentDataPath()) / "no-project-here").string(), false},
    };
    // This folder exists but holds no project, unlike missing.qv, which is absent from a valid
    // project folder. The two cases cover the two ways an argument can fail.
    fs::create_directories(fs::path(Engine::Platform::PersistentDataPath()) / "no-project-here");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        Engine::Application::ResetForTests();
        // A new capture for each row, because errors from an earlier row would otherwise count in
        // this one.
        log = std::make_unique<LogCapture>();
        Launch(1, c.arg);
        // A root is expected even when the argument can't be opened, since the new project then
        // stays open, with no layers.
        ASSERT_NE(Quorvel::OpenProject::Current().Root, nullptr);
        const auto& children = Quorvel::OpenProject::Current().Root->Children();
        if (c.opens) {
            ASSERT_EQ(children.size(), 1u);
            EXPECT_EQ(children[0]->Name, "from the file");
            EXPECT_TRUE(log->Errors().empty());
        } else {
            EXPECT_TRUE(children.empty()); // the new project stays
            bool reported = false;
            // The message must repeat the argument exactly as it was given, not a resolved path.
            for (const auto& e : log->Errors()) reported = reported || e.rfind("cannot open project: " + c.arg, 0) == 0;
            EXPECT_TRUE(reported);
        }
        Quit();
    }
}

TEST_F(AppStart, AnUneditedProjectIsNotWrittenAtQuit) {
    Launch();
    AddLayer(Quorvel::OpenProject::Current().Root)->Name = "kept";
    // Saved while another layer was shown: the root's rows are stored closed, and opening the
    // project shows the root with its settings row open.
    for (const auto& prop : Quorvel::OpenProject::Current().Root->GetPropList()) prop->Expanded = false;
    ASSERT_TRUE(App::FileManager().SaveProject(false, true));
    auto setting = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    const fs::path folder = setting->ProjectPath();
    Quit();
    fs::path file;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".qv") file = e.path();
    ASSERT_FALSE(file.empty());
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes and time are both compared: a file written again with the same content would differ
    // only in its time.
    const auto stamp = fs::last_write_time(file);
    // Opened, run for a while (the time used grows) and quit, twice: the file stays as it was
    // and no backup turns over.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Engine::Application::ResetForTests();
        log = std::make_unique<LogCapture>();
        // Thirty frames let time pass within the project, so a changed time counter alone must not
        // cause a save at Quit.
        Launch(30, folder.string());
        // Shows that the project was really opened; otherwise an untouched file would prove
        // nothing.
        ASSERT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 1u);
        Quit();
        EXPECT_EQ(fs::last_write_time(file), stamp);
        std::ifstream again(file, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), saved);
        EXPECT_FALSE(fs::exists(folder / Quorvel::Env::BackupFileName));
    }
}

// The executable itself: a few headless frames start the application and exit cleanly.
TEST(AppExecutable, HeadlessFramesLogTheStartLine) {
    std::error_code ec;
    // The link names the running test binary, and the program is looked for in the same folder. If
    // the link can't be read or the program isn't there, the test is skipped, not failed.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec).parent_path() / "quorvel";
    if (ec || !fs::exists(exe)) GTEST_SKIP() << "quorvel is not built next to the tests";
    const fs::path data = fs::path(Engine::Platform::PersistentDataPath()) / "exe-run";
    // Removed first, so that the Projects folder found at the end was made by this run.
    fs::remove_all(data);
    // The quiet setting is taken out of the environment because the checks read the log lines, and
    // the display variables so that the run can't depend on a desktop session. Error output is
    // merged in, since popen reads standard output only.
    const std::string cmd = "env -u QUORVEL_LOG_QUIET -u DISPLAY -u WAYLAND_DISPLAY " + exe.string() +
                            " --headless --frames 5 --data-dir " + data.string() + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // A line longer than 511 characters arrives in pieces, which are joined again in out, so the
    // searches below work on the whole text.
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // The pipe is read to its end before this call, so the child can't hang on a full pipe. The
    // result is a wait status, and its exit code means something only when WIFEXITED holds, hence
    // the assertion before it is read.
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // The version is written out here and in StartLineNamesVersionDeviceSystemAndGraphics, so a
    // new version number has to be changed in both places.
    EXPECT_NE(out.find("App Started:App Version:7.7.1|DeviceModel:"), std::string::npos) << out;
    EXPECT_NE(out.find("New Project(Prop)"), std::string::npos) << out;
    EXPECT_NE(out.find("quorvel stopped"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_directory(data / "Projects")) << out;
}
