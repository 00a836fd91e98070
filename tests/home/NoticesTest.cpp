// Release notes once per version from the third start, and remote notices by version and
// platform with web links only.
#include "HomeScreenFixture.h"

#include "core/AppServices.h"
#include "core/Env.h"
#include "core/URLManager.h"
#include "engine/platform/Platform.h"
#include "engine/ui/MarkdownText.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "support/ShownWords.h"
#include "support/Text.h"
#include "ui/home/UINotice.h"
#include "ui/kit/UITutorialVideo.h"
#include "ui/home/UIReleaseNotes.h"

#include <cstdlib>

using Quorvel::UI::UINotice;
using Quorvel::UI::UIReleaseNotes;

namespace QvTest {
namespace {

// Each test gets its own scratch folder in place of the read-only data folder, so the notes and
// clips it sees are files the test wrote itself. SetUp creates both boxes on the open home screen,
// and the tests then reach them through Instance().
class NoticesTest : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        // The real folder is remembered before it is replaced. TearDown puts it back, and the test
        // of the shipped notes reads the real files through it.
        readOnly_ = Quorvel::Project::FileManager::ReadOnlyDataDir();
        // Only the folder is wanted; the "x" is there so that parent_path() has a file name to cut
        // off.
        shipped = ScratchFile("shipped/x").parent_path();
        Quorvel::Project::FileManager::SetReadOnlyDataDir(shipped.string());
        Open(Quorvel::EHomeMode::PRO);
        UIReleaseNotes::Create(home->Owner());
        UINotice::Create(home->Owner());
    }
    void TearDown() override {
        Quorvel::Project::FileManager::SetReadOnlyDataDir(readOnly_);
        HomeScreenTest::TearDown();
    }
    // Both languages are written together because the tests run in whichever interface language is
    // set, and a missing or bad file of either one keeps the notes from showing.
    void Notes(const std::string& cn, const std::string& en) {
        WriteText(shipped / "release_notes_cn.txt", cn);
        WriteText(shipped / "release_notes_en.txt", en);
    }
    static bool NotesShown() { return UIReleaseNotes::Instance()->IsShown(); }
    // A 1 s 160 x 90 test pattern, as the shipped clips would be.
    static bool MakeClip(const fs::path& out) {
        // -y overwrites a clip left from before and -nostdin keeps ffmpeg from waiting on the
        // terminal. Its output is thrown away, so the return value is the only sign of failure.
        const std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i "
                                "testsrc=size=160x90:rate=10:duration=1 -pix_fmt yuv420p '" +
                                out.string() + "' >/dev/null 2>&1";
        // Without ffmpeg on the machine the shell returns a non-zero status, so this is false and
        // the caller's ASSERT_TRUE stops the test.
        return std::system(cmd.c_str()) == 0 && fs::exists(out);
    }

    fs::path shipped;
    std::string readOnly_;
};

} // namespace

TEST(ReleaseNotesFile, FlagThenSeparatorThenTheNotes) {
    struct Case {
        const char* text;
        bool valid;
        int flag;
        const char* notes;
    } cases[] = {
        {"1|Faster export", true, 1, "Faster export"},
        {"2\nWith a clip", true, 2, "With a clip"},
        {"0|", true, 0, ""},
        {"x|Not a flag", false, 0, ""},
        {"", false, 0, ""},
        {"7", true, 7, ""},
    };
    // A newline separates as well as "|" does: "2\nWith a clip" gives flag 2 and "With a clip".
    // "7" has no separator and still parses, as flag 7 with empty notes. "x|Not a flag" and the
    // empty text have no leading number, so they give no value at all.
    for (const Case& c : cases) {
        const auto notes = UIReleaseNotes::Parse(c.text);
        ASSERT_EQ(notes.has_value(), c.valid) << c.text;
        // Rows without a value end here, since reading through an empty optional is undefined;
        // their flag and notes columns are never compared.
        if (!notes) continue;
        EXPECT_EQ(notes->flag, c.flag) << c.text;
        EXPECT_EQ(notes->text, c.notes) << c.text;
    }
}

TEST_F(NoticesTest, ReleaseNotesShowOncePerVersionFromTheThirdStart) {
    // The flags differ on purpose: 1 is notes alone, 2 is notes with a clip. Only the English clip
    // has to be made.
    Notes("1|中文", "2|* Faster export");
    ASSERT_TRUE(MakeClip(shipped / "video_en.mp4"));
    // A fresh install (second start) records the version without notes.
    Quorvel::PlayerConfig::SetAppStartedCount(2);
    UIReleaseNotes::CheckShowReleaseNotes();
    // Two starts are below the threshold of three. The version is stored all the same, so an
    // install's own version does not come up later as if it were an update.
    EXPECT_FALSE(NotesShown());
    EXPECT_EQ(Engine::Prefs::GetString("ReleaseCheckVersion"), Quorvel::Env::AppVersion.ToString());
    // An update later: shown once.
    Engine::Prefs::SetString("ReleaseCheckVersion", "7.6.0");
    // Both conditions now hold: the stored 7.6.0 is not the running version, and nine starts are
    // past the threshold.
    Quorvel::PlayerConfig::SetAppStartedCount(9);
    UIReleaseNotes::CheckShowReleaseNotes();
    ASSERT_TRUE(NotesShown());
    // The interface language's notes: the Chinese ones without their clip (flag 1), the English
    // ones with theirs (flag 2).
    const bool chinese = Quorvel::StringTable::Language() == Quorvel::ELanguage::Chinese;
    EXPECT_EQ(UIReleaseNotes::Instance()->Header->Text(), chinese ? "更新日志" : "Release Notes");
    EXPECT_EQ(UIReleaseNotes::Instance()->Content->Markdown(), chinese ? "中文" : "* Faster export");
    EXPECT_EQ(UIReleaseNotes::Instance()->Video(), chinese ? "" : (shipped / "video_en.mp4").string());
    // The box is closed before the second check, so NotesShown() tells whether that check opened
    // it again and not whether it was still open.
    UIReleaseNotes::Instance()->OnClose();
    UIReleaseNotes::CheckShowReleaseNotes();
    EXPECT_FALSE(NotesShown());
}

TEST_F(NoticesTest, AZeroFlagOrAMissingFileShowsNothing) {
    // One file of each pair is good and the other has a zero flag or no number. Nothing may show
    // in either interface language, so one bad file is enough to hold back both.
    for (auto [cn, en] : {std::pair{"0|无", "1|Notes"}, std::pair{"1|有", "0|None"}, std::pair{"1|有", "?|Bad"}}) {
        Notes(cn, en);
        EXPECT_FALSE(UIReleaseNotes::ShowReleaseNotes()) << cn << " " << en;
        EXPECT_FALSE(NotesShown());
    }
    // The Chinese file is still the good "1|有" of the last round, so the missing English file is
    // the only reason left for showing nothing.
    fs::remove(shipped / "release_notes_en.txt");
    EXPECT_FALSE(UIReleaseNotes::ShowReleaseNotes());
    // The same folder with two good files does show, which proves the refusals above came from the
    // files' contents.
    Notes("1|有", "1|Notes");
    EXPECT_TRUE(UIReleaseNotes::ShowReleaseNotes());
    EXPECT_EQ(UIReleaseNotes::Instance()->Video(), "") << "flag 1 has no clip";
}

TEST_F(NoticesTest, TheNotesClipPlaysLoopingAtItsOwnShapeUntilClosed) {
    // Both clips exist and both flags are 2, so the test holds in either interface language.
    ASSERT_TRUE(MakeClip(shipped / "video_en.mp4"));
    ASSERT_TRUE(MakeClip(shipped / "video_cn.mp4"));
    Notes("2|中文", "2|* Faster export");
    ASSERT_TRUE(UIReleaseNotes::ShowReleaseNotes());
    UIReleaseNotes* notes = UIReleaseNotes::Instance();
    ASSERT_FALSE(notes->Video().empty());
    EXPECT_TRUE(notes->VideoArea->ActiveInHierarchy());
    ASSERT_TRUE(notes->VideoPlayer->IsOpen());
    EXPECT_TRUE(notes->VideoPlayer->Playing());
    EXPECT_EQ(notes->VideoCanvas->texture, notes->VideoPlayer->Texture());
    // The shape comes from the clip itself: MakeClip draws 160 x 90, which is about 1.78.
    EXPECT_FLOAT_EQ(notes->VideoFitter->aspectRatio, 160.0f / 90.0f);
    ui->Advance(0.5);
    // The pattern has 10 frames a second, so the position moves in steps of 0.1 s; 0.3 leaves room
    // below the 0.5 s that have passed.
    EXPECT_GT(notes->VideoPlayer->CurrentTime(), 0.3);
    ui->Advance(0.8); // past the clip's end: it starts again
    // 0.5 + 0.8 = 1.3 s on a 1 s clip is about 0.3 s into the second round. A clip that stopped at
    // its end would stand near 1.0 and fail here.
    EXPECT_LT(notes->VideoPlayer->CurrentTime(), 0.6);
    EXPECT_TRUE(notes->VideoPlayer->Playing());

    notes->OnClose();
    EXPECT_FALSE(notes->VideoPlayer->IsOpen()) << "closing frees the clip";
    // The canvas showed the player's own texture, so it has to let go of it when the player
    // closes.
    EXPECT_EQ(notes->VideoCanvas->texture, nullptr);
}

TEST_F(NoticesTest, AClipThatCannotBeReadLeavesTheNotesWithoutOne) {
    Notes("2|中文", "2|* Faster export");
    // The flag asks for a clip and the file is there, so only opening it can fail. The notes must
    // still come up, with an empty Video() and the clip's area switched off.
    WriteText(shipped / "video_en.mp4", "not a video");
    WriteText(shipped / "video_cn.mp4", "not a video");
    ASSERT_TRUE(UIReleaseNotes::ShowReleaseNotes());
    UIReleaseNotes* notes = UIReleaseNotes::Instance();
    EXPECT_TRUE(notes->IsShown());
    EXPECT_EQ(notes->Video(), "");
    EXPECT_FALSE(notes->VideoArea->ActiveSelf());
    EXPECT_FALSE(notes->VideoPlayer->IsOpen());
}

TEST_F(NoticesTest, NoticesApplyByVersionAndPlatform) {
    // A message is "version|platform|text". The shown column is the text left when the notice
    // applies, or empty when it does not.
    struct Case {
        const char* msg;
        const char* shown;
    } cases[] = {
        {"8.0|all|**New**", "**New**"},
        {"7.7.1|all|same version", ""}, // the running version must be below the notice's
        {"7.7.2|mac|any other word is every platform", "any other word is every platform"},
        {"9.0|android|phones only", ""},
        {"9.0|iphone|phones only", ""},
        {"9.0|windows|Windows only", ""},
        {"9.0|ALL|upper case", "upper case"},
        {"not a version|all|x", ""},
        {"9|all|a lone number is no version", ""},
        {"9.0|all", ""},
    };
    // The rows depend on the running version: 7.7.2 counts as newer only while the program is
    // below it, so raising the program's version means raising that row too.
    for (const Case& c : cases) {
        EXPECT_EQ(UINotice::Applicable(c.msg), c.shown) << c.msg;
        // One box serves all rows, so a notice that does not apply must also hide the one before:
        // the second row expects the box shown by "8.0|all|**New**" to be gone.
        UINotice::Instance()->Activate(c.msg);
        // The std::string is needed because comparing a const char* with "" would compare
        // addresses, not text.
        EXPECT_EQ(UINotice::Instance()->IsShown(), std::string(c.shown) != "") << c.msg;
    }
}

// The boxes are made before the text tables are read; their button reads in the interface
// language once shown.
TEST_F(NoticesTest, TheCloseButtonOfANoticeReadsInTheInterfaceLanguage) {
    InChinese([&] {
        UINotice::Instance()->Activate("9.0|all|x");
        ASSERT_TRUE(UINotice::Instance()->IsShown());
        ui->Step(2);
        const auto texts = ShownTexts(UINotice::Instance()->Owner());
        // Both searches are needed: the Chinese word must be there and the English one must be
        // gone.
        EXPECT_NE(std::find(texts.begin(), texts.end(), "确定"), texts.end());
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "OK"), texts.end());
    });
}

TEST_F(NoticesTest, NoticeLinksOpenOnlyWebAddresses) {
    std::vector<std::string> opened;
    // The recording opener takes the place of the system's, so no browser starts during the test.
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The last three links contain "http" but do not begin with it as their scheme, so a plain
    // search for the word would let them through. The scheme counts in upper case too.
    for (const char* link : {"https://example.org/news", "HTTP://example.org", "file:///home/http/x", "javascript:http",
                             "mailto:http@example.org"})
        UINotice::ClickOnLink(link);
    // The opener holds a reference to the local list, so it is taken out before the test ends.
    Engine::Platform::SetURLOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/news", "HTTP://example.org"}));
}


// The notes of this version ship in the read-only data folder with their clips (made by setup),
// so a real run shows them with the clip of the interface language playing.
TEST_F(NoticesTest, TheNotesOfThisVersionShipWithTheirClips) {
    // Undoes the redirection made in SetUp, so the box reads the files that really ship.
    Quorvel::Project::FileManager::SetReadOnlyDataDir(readOnly_);
    const bool chinese = Quorvel::StringTable::Language() == Quorvel::ELanguage::Chinese;
    ASSERT_TRUE(UIReleaseNotes::ShowReleaseNotes());
    UIReleaseNotes* notes = UIReleaseNotes::Instance();
    EXPECT_NE(notes->Content->Markdown().find(Quorvel::Env::AppVersion.ToString()), std::string::npos);
    EXPECT_EQ(fs::path(notes->Video()), fs::path(readOnly_) / (chinese ? "video_cn.mp4" : "video_en.mp4"));
    EXPECT_TRUE(notes->VideoPlayer->IsOpen());
    EXPECT_TRUE(notes->VideoArea->ActiveInHierarchy());
    notes->OnClose();
    // Both languages' files ship, each with its clip.
    for (const char* lang : {"cn", "en"}) {
        std::string text;
        ASSERT_TRUE(Quorvel::Project::ProjectFiles::ReadAll(fs::path(readOnly_) /
                                                                ("release_notes_" + std::string(lang) + ".txt"),
                                                            text));
        const auto parsed = UIReleaseNotes::Parse(text);
        ASSERT_TRUE(parsed) << lang;
        // Flag 2 or more is what brings a clip with the notes. The box above proved this for one
        // language only, so the loop reads both files directly.
        EXPECT_GE(parsed->flag, 2) << lang;
        // A size above 1000 bytes rules out an empty or placeholder clip.
        EXPECT_GT(fs::file_size(fs::path(readOnly_) / ("video_" + std::string(lang) + ".mp4")), 1000u) << lang;
    }
}

// Under the notes: the user guide and the maker's channels of the interface language, each
// opened as its URL-map page.
TEST_F(NoticesTest, TheNotesLinkTheGuideAndTheChannelsOfTheLanguage) {
    Quorvel::URLManager urls;
    urls.Load();
    // The service hands out a pointer to this local map, so it must be set back to null before the
    // test returns.
    Quorvel::AppServices::Get().URL = [&urls] { return &urls; };
    std::vector<std::string> opened;
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Notes("1|中文", "1|* Faster export");
    const bool chinese = Quorvel::StringTable::Language() == Quorvel::ELanguage::Chinese;
    ASSERT_TRUE(UIReleaseNotes::ShowReleaseNotes());
    UIReleaseNotes* notes = UIReleaseNotes::Instance();
    ui->Step(2);
    std::vector<std::string> expected = {urls.Get("guide")};
    for (Quorvel::UI::EChannel c : Quorvel::UI::MakerChannels::ForLanguage(chinese))
        expected.push_back(urls.Get(Quorvel::UI::MakerChannels::Key(c)));
    // Whatever button is active gets tapped, so one shown for the wrong language adds a page that
    // is not expected and fails the comparison.
    for (Engine::SceneObject* button : notes->Links->Children())
        if (button->ActiveSelf()) {
            ui->Tap(button);
            ui->Step(1);
        }
    // Sorting makes the order of the buttons irrelevant, while a page opened twice or not at all
    // still shows as a difference.
    std::sort(opened.begin(), opened.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
    for (const std::string& url : opened) EXPECT_TRUE(Engine::Platform::IsWebAddress(url)) << url;
    EXPECT_EQ(TextsNotInWords(notes->Links), "");
    notes->OnClose();
    Engine::Platform::SetURLOpener(nullptr);
    Quorvel::AppServices::Get().URL = [] { return static_cast<Quorvel::URLManager*>(nullptr); };
}

} // namespace QvTest
