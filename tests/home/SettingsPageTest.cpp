// The settings page driven by taps: its rows bound to the user settings, the backup written and
// revealed, a restore, and a file that is no backup.
#include "HomeScreenFixture.h"

#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "core/AppServices.h"
#include "core/Env.h"
#include "core/URLManager.h"
#include "support/ShownWords.h"
#include "project/BackupArchive.h"
#include "project/FileManager.h"
#include "project/ProjectArchive.h"
#include "ui/export/UIFeedback.h"
#include "ui/home/UIProjectManager.h"
#include "ui/home/UISetting.h"
#include "ui/home/UISettingBoolean.h"
#include "ui/home/UISettingEnum.h"
#include "ui/home/UISettingLink.h"
#include "core/Extension.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIPopup.h"
#include "ui/kit/UICursor.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/explorer/UIExplorer.h"

using Quorvel::EHomeMode;
using Quorvel::PlayerConfig;
using Quorvel::Project::ProjectArchive;

namespace QvTest {
namespace {

// The steps shared by the tests below. They drive the page through the same handlers a tap reaches
// and read results from the pop-up and the stored settings.
class SettingsPageTest : public HomeScreenTest {
protected:
    // Goes through the home screen's own button, so the page is opened the way a user opens it.
    // The pointer belongs to the home screen and is used by the tests for as long as that lives.
    Quorvel::UI::UISetting* OpenSettings() {
        Open(EHomeMode::PRO);
        Tap(Find("Top/SettingBtn"));
        return home->Setting;
    }
    // Presses confirm on the pop-up now in place, then waits, so the caller's next check comes
    // after the confirmed work. A failed ASSERT here leaves only this helper: the calling test
    // runs on and needs checks of its own.
    void Confirm() {
        ASSERT_NE(Quorvel::UI::UIPopup::Instance(), nullptr);
        Quorvel::UI::UIPopup::Instance()->OnClickConfirm();
        WaitLoading();
    }
    // What a pick in the row's option browser does: the leaf's path reported, the browser closed.
    void Pick(Quorvel::UI::UISettingEnum* row, const std::string& option) {
        // The row's list must already be open. Callers press the row and step the interface before
        // they pick.
        Quorvel::UI::UIExplorer* browser = row->Browser();
        ASSERT_NE(browser, nullptr);
        // The handler is taken as a copy, so the call below does not run on an object that the
        // browser owns.
        const auto handler = browser->GetHandler();
        // The handler expects the path of a leaf, not the bare option: on a page named P, the
        // option _30min is reported as P/_30min.
        handler(browser->CurrentPage()->Name + "/" + option);
        browser->Destroy();
        ui->Step(2);
    }
    // Gives an empty string when there is no pop-up, when it is hidden or when it has no text
    // label. Comparing the result with a real message therefore also proves that the pop-up is
    // showing.
    std::string PopupText() const {
        auto* popup = Quorvel::UI::UIPopup::Instance();
        return popup && popup->Owner()->ActiveSelf() && popup->Info ? popup->Info->Text() : "";
    }
};

} // namespace

TEST_F(SettingsPageTest, RowsShowAndChangeTheStoredSettings) {
    Quorvel::UI::UISetting* page = OpenSettings();
    ASSERT_TRUE(page->IsShown());
    // A literal, so it has to be changed together with the version the page shows.
    EXPECT_EQ(page->Version->Text(), "v7.7.1");
    EXPECT_FALSE(page->NewestVersionInfo->Owner()->ActiveSelf());
    // Before any pick the row shows the default. The word is a literal too, so this check depends
    // on the interface language the fixture starts with.
    EXPECT_EQ(page->UIAutoSave->Text->Text(), "Never");

    // The first press must turn the setting on, which also shows that it starts off. The second
    // puts it back, and each press has to reach the stored setting at once.
    page->ShowTouches->OnClickSwitch();
    EXPECT_TRUE(PlayerConfig::ShowTouches());
    page->ShowTouches->OnClickSwitch();
    EXPECT_FALSE(PlayerConfig::ShowTouches());

    struct Case {
        Quorvel::UI::UISettingEnum* row;
        const char* option;
        // A plain function pointer is enough because the lambdas capture nothing. The setting is
        // read when the check runs, after the pick, and not when the table is built.
        int (*stored)();
        int value;
    } cases[] = {
        {page->UISize, "_small1", [] { return PlayerConfig::UISize(); }, 7},
        {page->UIAutoSave, "_30min", [] { return PlayerConfig::UIAutoSave(); }, 2},
        {page->UILayout, "_left_hand", [] { return PlayerConfig::LandscapeUILayout(); }, 1},
    };
    for (const Case& c : cases) {
        c.row->OnClickText();
        ui->Step(2);
        // Pick checks for the browser as well, but its ASSERT would only leave Pick. This one
        // stops the test before the stored value is compared.
        ASSERT_NE(c.row->Browser(), nullptr) << c.option;
        Pick(c.row, c.option);
        // What is stored is a number while the row shows words: picking _30min must store 2 and
        // show the localised text of _30min.
        EXPECT_EQ(c.stored(), c.value) << c.option;
        EXPECT_EQ(c.row->Text->Text(), Quorvel::Extension::LocString(c.option)) << "the row shows the option's text";
    }


    // A theme change re-shows the home screen when the page closes.
    page->ColorTheme->OnClickText();
    ui->Step(2);
    Pick(page->ColorTheme, Quorvel::UI::UIStyle::Instance().GetThemeStrs().back());
    // The theme is stored as its index in the list, so with three themes the last one would be
    // stored as 2.
    EXPECT_EQ(PlayerConfig::ColorTheme(), static_cast<int>(Quorvel::UI::UIStyle::Instance().GetThemeStrs().size()) - 1);
    Tap(Find("Setting/Header/Back"));
    EXPECT_FALSE(page->IsShown());
    EXPECT_TRUE(home->IsShown());
}

// Each option list marks the option in force, and after a pick the next list marks the new one.
TEST_F(SettingsPageTest, OptionListsMarkTheOptionInForce) {
    Quorvel::UI::UISetting* page = OpenSettings();
    const auto& style = Quorvel::UI::UIStyle::Instance();
    // Finds the option's row by its key in the open list and gives the colour of its label. A
    // missing row gives -1 in each channel, which no real style colour equals, so it fails the
    // comparison instead of crashing. The list itself must be open.
    auto colourOf = [](Quorvel::UI::UISettingEnum* row, const std::string& option) {
        Engine::SceneObject* text = row->Browser()->Owner()->FindChild("Content/Navigation/Viewport/Rows/" + option +
                                                                       "/Text");
        return text ? text->GetComponent<Engine::UI::Label>()->color : glm::vec4(-1.0f);
    };
    // The check beside an option, when it shows one.
    auto checked = [](Quorvel::UI::UISettingEnum* row, const std::string& option) {
        Engine::SceneObject* mark = row->Browser()->Owner()->FindChild("Content/Navigation/Viewport/Rows/" + option +
                                                                       "/Preview");
        return mark && mark->ActiveSelf();
    };
    struct Case {
        Quorvel::UI::UISettingEnum* row;
        // The option in force before anything is picked, so these are the defaults. A changed
        // default has to be changed here too.
        const char* inForce;
        const char* other;
    } cases[] = {
        {page->UIAutoSave, "_never", "_30min"},
        {page->UILayout, "_right_hand", "_left_hand"},
        {page->UISize, "_medium", "_small1"},
    };
    for (const Case& c : cases) {
        // Each round opens the list twice: once to see the default marked, then after the pick to
        // see that the mark has moved and the old option has lost it.
        c.row->OnClickText();
        ui->Step(2);
        ASSERT_NE(c.row->Browser(), nullptr) << c.inForce;
        EXPECT_EQ(colourOf(c.row, c.inForce), style.HighlightColor2()) << c.inForce;
        EXPECT_EQ(colourOf(c.row, c.other), style.Front(0)) << c.other;
        EXPECT_TRUE(checked(c.row, c.inForce)) << c.inForce;
        EXPECT_FALSE(checked(c.row, c.other)) << c.other;
        Pick(c.row, c.other);
        c.row->OnClickText();
        ui->Step(2);
        ASSERT_NE(c.row->Browser(), nullptr) << c.other;
        EXPECT_EQ(colourOf(c.row, c.other), style.HighlightColor2()) << "the pick is marked next time: " << c.other;
        EXPECT_EQ(colourOf(c.row, c.inForce), style.Front(0)) << c.inForce;
        // Closed without a pick, so the next round starts with no list open and the setting just
        // made stays as it is.
        c.row->Browser()->Destroy();
        ui->Step(2);
    }

    const auto themes = style.GetThemeStrs();
    // With a single theme, front and back would be the same row, and the checks below would ask it
    // to be both marked and unmarked.
    ASSERT_GT(themes.size(), 1u);
    page->ColorTheme->OnClickText();
    ui->Step(2);
    ASSERT_NE(page->ColorTheme->Browser(), nullptr);
    EXPECT_EQ(colourOf(page->ColorTheme, themes.front()), style.HighlightColor2());
    EXPECT_EQ(colourOf(page->ColorTheme, themes.back()), style.Front(0));
    EXPECT_TRUE(checked(page->ColorTheme, themes.front()));
    EXPECT_FALSE(checked(page->ColorTheme, themes.back()));
}

TEST_F(SettingsPageTest, ResetAllSettingsShowsAndAppliesTheDefaultsAtOnce) {
    Quorvel::UI::UISetting* page = OpenSettings();
    // Three settings are moved off their defaults first: the switch, a size and the theme.
    // Otherwise the checks after the reset would pass without it having done anything.
    page->ShowTouches->OnClickSwitch();
    page->UISize->OnClickText();
    ui->Step(2);
    Pick(page->UISize, "_small1");
    page->ColorTheme->OnClickText();
    ui->Step(2);
    Pick(page->ColorTheme, Quorvel::UI::UIStyle::Instance().GetThemeStrs().back());
    // The switch must have reached the cursor already. If it had not, finding the cursor marks off
    // after the reset would prove nothing.
    ASSERT_TRUE(Quorvel::UI::UICursor::Show);
    // A copy of the colour under the picked theme, not a reference, since the header's own colour
    // changes with the reset.
    const glm::vec4 themed = page->Header->color;

    // The link only asks; the reset runs once the pop-up is confirmed. The page stays open
    // throughout, so its rows have to refresh in place.
    page->DeleteSettings->OnClickLink();
    Confirm();
    ui->Step(2);
    // 4 is the stored value of _medium, the text the size row has to show below.
    EXPECT_EQ(PlayerConfig::UISize(), 4);
    EXPECT_FALSE(page->ShowTouches->Value()) << "the switch reads the default";
    EXPECT_FALSE(Quorvel::UI::UICursor::Show) << "and the touch marks are off";
    EXPECT_EQ(page->UISize->Text->Text(), Quorvel::Extension::LocString("_medium"));
    EXPECT_EQ(page->ColorTheme->Text->Text(),
              Quorvel::Extension::LocString(Quorvel::UI::UIStyle::Instance().GetThemeStrs().front()));
    // This needs the first and last themes to differ in their header colour. Two themes that share
    // it would fail here even after a correct reset.
    EXPECT_NE(page->Header->color, themed) << "the page takes the default colours";
    Tap(Find("Setting/Header/Back"));
    EXPECT_FALSE(page->IsShown());
}

// Escape goes back one step: an open option list first, then the page itself; the feedback page
// of the home screen closes the same way.
TEST_F(SettingsPageTest, EscapeClosesTheOptionListThenThePage) {
    Quorvel::UI::UISetting* page = OpenSettings();
    page->UIAutoSave->OnClickText();
    ui->Step(2);
    ASSERT_NE(page->UIAutoSave->Browser(), nullptr);
    // One press may close one layer only. If the key also reached the page, the IsShown check
    // below would fail.
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_EQ(page->UIAutoSave->Browser(), nullptr) << "the list first";
    EXPECT_TRUE(page->IsShown());
    // The library behind the page is rebuilt meanwhile (an import, a restore): the page still
    // closes first.
    home->ProjectManager->RefreshItems(false);
    ui->Step(2);
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_FALSE(page->IsShown());
    EXPECT_TRUE(home->IsShown());
    // Nothing may stay on the stack once both layers are closed, since a leftover entry would take
    // the next Escape.
    EXPECT_EQ(Quorvel::UI::ModalStack::Count(), 0) << "the library itself is no pop-up";

    auto* feedback = Quorvel::UI::UIFeedback::Open(); // what the feedback button calls
    ui->Step(2);
    ASSERT_NE(feedback, nullptr);
    ASSERT_TRUE(feedback->Shown());
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    // Read through the pointer from before the key press, so closing has to hide the feedback page
    // and not destroy it.
    EXPECT_FALSE(feedback->Shown());
    EXPECT_TRUE(home->IsShown());
}

TEST_F(SettingsPageTest, BackupIsWrittenWhereTheDesktopUserChoseAndTheyAreToldWhere) {
    using Quorvel::UI::UIFileChooser;
    AddProject("aaaaaaaa-0000-4000-8000-000000000001", "One");
    Quorvel::UI::UISetting* page = OpenSettings();
    Engine::SceneObject* host = Quorvel::UI::UIOverlay::Instance()->Owner();
    // The host tells the chooser where to appear. Using the overlay's object lets the test find
    // the chooser among its children further down.
    UIFileChooser::Host() = [host] { return host; };
    // The name x only serves to get at its folder, which is what the user picks in this test.
    const fs::path chosen = ScratchFile("backup-target/x").parent_path();
    // The order is fixed: the link asks, confirming brings up the chooser, and the archive is
    // written only after a folder has been opened there.
    page->ExportBackup->OnClickLink();
    EXPECT_EQ(PopupText(), Quorvel::Extension::LocString("_tip_export_backup"));
    Confirm();
    const auto shown = host->GetComponentsInChildren<UIFileChooser>();
    ASSERT_EQ(shown.size(), 1u) << "the desktop asks where";
    // Moves the chooser into the folder and accepts it. The wait has to come before the file
    // checks, as the export may still be running.
    shown[0]->Navigate(chosen);
    shown[0]->OnOpen();
    WaitLoading();
    const fs::path archive = chosen / "qvbackup.zip";
    ASSERT_TRUE(fs::exists(archive));
    // The outer archive holds exactly one entry, itself a zip of the projects. The restore tests
    // build their own files in this same nesting.
    EXPECT_EQ(ProjectArchive::Entries(archive.string()), (std::vector<std::string>{"qv_projects.zip"}));
    EXPECT_EQ(PopupText(), Quorvel::Extension::LocString("_tip_export_backup_done") + "\n" + archive.string());
    // Dismisses the first message, so that the one read at the end can only come from the second
    // export.
    Quorvel::UI::UIPopup::Instance()->OnClickConfirm();
    ui->Step(2);

    // A phone's layout has no chooser: the temporary cache, shared and kept, and said.
    UIFileChooser::Host() = nullptr;
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Android);
    std::vector<std::string> opened;
    // The opener records addresses in a local and returns true, as if each had been opened. No
    // real file manager is started.
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    page->ExportBackup->OnClickLink();
    Confirm();
    // The opener refers to a local of this test, and the platform is shared with the other tests.
    // Both are put back before the next ASSERT, which could leave the test early.
    Engine::Platform::SetURLOpener(nullptr);
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    const fs::path cached = fs::path(Engine::Platform::TemporaryCachePath()) / "qvbackup.zip";
    ASSERT_TRUE(fs::exists(cached));
    // The folder is opened, not the archive, and only once.
    EXPECT_EQ(opened, (std::vector<std::string>{"file://" + cached.parent_path().string()}));
    EXPECT_EQ(PopupText(), Quorvel::Extension::LocString("_tip_export_backup_done") + "\n" + cached.string());
    const auto& temp = Quorvel::Project::FileManager::Main().TempFiles();
    // The archive must not be on the list of temporary files, because the user still needs it
    // after the export.
    EXPECT_EQ(std::find(temp.begin(), temp.end(), cached.string()), temp.end());
}

TEST_F(SettingsPageTest, RestoreSaysWhatItAddedAndWhatItLeftOutAndWhy) {
    AddProject("aaaaaaaa-0000-4000-8000-000000000001", "One");
    AddProject("bbbbbbbb-0000-4000-8000-000000000002", "Two");
    const fs::path kept = ScratchFile("backup/qvbackup.zip");
    // Write returns the path of the archive it made. A rename cannot cross file systems, so the
    // scratch folder and that path must be on the same one.
    fs::rename(Quorvel::Project::BackupArchive::Write(), kept);
    // The backup now knows two projects and the disk only one. A restore thus has one project to
    // add, Two, and one to leave alone, One.
    fs::remove_all(Projects() / "bbbbbbbb-0000-4000-8000-000000000002");
    OpenSettings();
    EXPECT_EQ(Library()->Tiles().size(), 1u);
    const auto say = [](const char* key) { return Quorvel::Extension::LocString(key); };

    // Calls the restore directly with a path, which skips the file picker.
    Quorvel::UI::UISettingLink::RestoreBackup(kept.string());
    ui->Step(2);
    EXPECT_EQ(ProjectLibraryFiles(), 2u);
    EXPECT_EQ(Library()->Tiles().size(), 2u) << "the library shows the restored project";
    // The message has two parts split by an empty line: what was added, then what was already
    // there, each heading followed by its project names.
    EXPECT_EQ(PopupText(), say("_tip_import_backup_done") + "\nTwo\n\n" + say("_tip_import_backup_existing") + "\nOne");
    Quorvel::UI::UISettingLink::RestoreBackup(kept.string());
    EXPECT_EQ(ProjectLibraryFiles(), 2u) << "a second restore adds nothing";
    // With both projects present the first heading changes and has no names under it, and both
    // names move to the existing part.
    EXPECT_EQ(PopupText(),
              say("_tip_import_backup_nothing_new") + "\n\n" + say("_tip_import_backup_existing") + "\nOne\nTwo");

    // Entries that would land outside their folder are named as left out.
    const fs::path inner = ScratchFile("backup/unsafe-inner.zip");
    // One good project beside an entry that climbs out of its folder. The good one must still be
    // restored: the bad entry is left out alone and does not reject the whole backup.
    MakeZip(inner, {{"cccccccc-0000-4000-8000-000000000003/Three.qv", projectText_}, {"../escaped.txt", "x"}});
    const fs::path unsafe = ScratchFile("backup/unsafe.zip");
    // The inner zip has to carry this exact name, the one the export writes, to be taken for the
    // projects.
    MakeZip(unsafe, {{"qv_projects.zip", ReadText(inner)}});
    Quorvel::UI::UISettingLink::RestoreBackup(unsafe.string());
    ui->Step(2);
    EXPECT_EQ(PopupText(),
              say("_tip_import_backup_done") + "\nThree\n\n" + say("_tip_import_backup_unsafe") + "\n../escaped.txt");

    const fs::path other = ScratchFile("backup/photos.zip");
    // A valid zip without the projects entry. It gets the message for a file that is no backup,
    // which is not the one for a damaged backup.
    MakeZip(other, {{"a.jpg", "jpeg"}});
    Quorvel::UI::UISettingLink::RestoreBackup(other.string());
    ui->Step(2);
    EXPECT_EQ(PopupText(), say("_tip_import_backup_error"));
}

TEST_F(SettingsPageTest, ADamagedOrCutShortBackupSaysSo) {
    AddProject("aaaaaaaa-0000-4000-8000-000000000001", "One");
    const fs::path whole = ScratchFile("backup/qvbackup.zip");
    fs::rename(Quorvel::Project::BackupArchive::Write(), whole);
    const std::string bytes = ReadText(whole);
    OpenSettings();
    struct Case {
        const char* name;
        std::string content;
    };
    const fs::path inner = ScratchFile("backup/inner.zip");
    // The outer zip is sound and has the right entry, but the entry's content is no zip. The
    // damage only shows when the inner archive is opened.
    MakeZip(inner, {{"qv_projects.zip", "no zip inside"}});
    // A zip keeps its directory at the end of the file, so the first half of a good backup has
    // lost it and cannot be listed.
    const Case cases[] = {{"cut short", bytes.substr(0, bytes.size() / 2)}, {"damaged inside", ReadText(inner)}};
    for (const Case& c : cases) {
        const fs::path file = ScratchFile(std::string("backup/") + c.name + ".zip");
        WriteText(file, c.content);
        Quorvel::UI::UISettingLink::RestoreBackup(file.string());
        ui->Step(2);
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the text begins with the message. Whatever follows it is left open.
        EXPECT_EQ(PopupText().rfind(Quorvel::Extension::LocString("_tip_import_backup_damaged"), 0), 0u) << c.name;
        // Without this the second case could pass on the message left by the first.
        Quorvel::UI::UIPopup::Instance()->OnClickConfirm();
        ui->Step(2);
    }
}

TEST_F(SettingsPageTest, LinkRowsOpenOnlyWebAddresses) {
    OpenSettings();
    std::vector<std::string> opened;
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {{"https://example.org/privacy", true},
                 {"http://example.org/terms", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"", false}};
    for (const Case& c : cases) {
        opened.clear();
        // The privacy row only serves as a carrier here: Activate gives it the address under test,
        // and the click decides whether that goes to the opener.
        home->Setting->Privacy->Activate(c.url);
        home->Setting->Privacy->OnClickLink();
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
    Engine::Platform::SetURLOpener(nullptr);

    // The feedback row opens what the feedback page installed.
    int feedback = 0;
    // Counts calls in a local, so the opener has to be cleared again before the test ends.
    Quorvel::UI::UICanvasHome::FeedbackOpener() = [&] { ++feedback; };
    home->Setting->Feedback->OnClickLink();
    // The page is closed so that the button on the home screen can be tapped. The row and the
    // button must share one opener, which makes one call each and two in all.
    home->Setting->Deactivate();
    Tap(Find("Top/FeedbackBtn"));
    Quorvel::UI::UICanvasHome::FeedbackOpener() = nullptr;
    EXPECT_EQ(feedback, 2);
}

// The store flavour's rows (this build is Coolapk's): the system privacy settings and the three
// information lists, hidden on Windows; the filing record and the Chinese channels only in the
// Chinese interface, the other channels in every other one.
TEST_F(SettingsPageTest, TheStoreFlavoursRowsAndTheChannelsOfTheLanguage) {
    Quorvel::URLManager urls;
    urls.Load();
    // The service hands out the local table, so it is set before the page opens and replaced at
    // the end, before the table goes away.
    Quorvel::AppServices::Get().URL = [&urls] { return &urls; };
    Quorvel::UI::UISetting* page = OpenSettings();
    // The rows checked below belong to this store flavour. In a build for another one the test
    // stops here.
    ASSERT_EQ(Quorvel::Env::Store(), Quorvel::EStore::Coolapk);
    struct Row {
        Quorvel::UI::UISettingLink* row;
        const char* page;
    } rows[] = {{page->InfoSys, "info_sys"}, {page->InfoPerson, "info_person"}, {page->Info3rd, "info_3rd"}};
    for (const Row& r : rows) {
        EXPECT_TRUE(r.row->Owner()->ActiveInHierarchy()) << r.page;
        EXPECT_EQ(r.row->Url(), urls.Get(r.page));
        // Two empty strings would satisfy the comparison above. This check asks for an address
        // that can really be opened.
        EXPECT_TRUE(Engine::Platform::IsWebAddress(r.row->Url())) << r.page;
    }
    EXPECT_TRUE(page->ManagePrivacy->Owner()->ActiveInHierarchy());
    // This row carries a key in place of an address, and its click brings up a pop-up instead of a
    // web page.
    EXPECT_EQ(page->ManagePrivacy->Url(), "_manage_privacy");
    page->ManagePrivacy->OnClickLink();
    EXPECT_EQ(PopupText(), Quorvel::Extension::LocString("_manage_privacy_info"));
    Quorvel::UI::UIPopup::Instance()->OnClickConfirm();
    ui->Step(2);
    const bool chinese = Quorvel::StringTable::Language() == Quorvel::ELanguage::Chinese;
    EXPECT_EQ(page->Beian->Owner()->ActiveSelf(), chinese);
    EXPECT_EQ(page->Beian->Url(), urls.Get("beian"));
    EXPECT_EQ(page->WebEN->ActiveSelf(), !chinese);
    EXPECT_EQ(page->WebCN->ActiveSelf(), chinese);
    // The helper returns the offending texts, so a failure prints them.
    EXPECT_EQ(TextsNotInWords(page->Owner()), "");

    // The channels open their pages.
    std::vector<std::string> opened;
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Only the channels of the current language are pressed, the same group that the checks above
    // expect to be visible.
    for (const auto& [channel, button] : chinese ? page->ChannelBtnsCN : page->ChannelBtnsEN) {
        opened.clear();
        button->onClick.Invoke(); // the row lies below the page's fold
        // Compared as a whole list, so a button that opened nothing, opened twice or opened
        // another channel's page would fail.
        EXPECT_EQ(opened, std::vector<std::string>{urls.Get(Quorvel::UI::MakerChannels::Key(channel))});
    }
    Engine::Platform::SetURLOpener(nullptr);

    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Windows);
    // The rows are shown or hidden when the page is activated, so it is activated again after the
    // platform has changed.
    page->Activate();
    for (Quorvel::UI::UISettingLink* row : {page->ManagePrivacy, page->InfoSys, page->InfoPerson, page->Info3rd})
        EXPECT_FALSE(row->Owner()->ActiveSelf()) << "hidden on Windows";
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    Quorvel::AppServices::Get().URL = [] { return static_cast<Quorvel::URLManager*>(nullptr); };
}

} // namespace QvTest
