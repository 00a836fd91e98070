/*
 * Fetches the tutorial index and shows it as tabs, a note and a list of cards. Activate clears the
 * last session and starts the fetch; onIndex checks the index, keeps it, builds the tabs and
 * selects one, and SelectTab rebuilds the cards through fillCards. Thumbnails take a separate
 * path: onThumb loads the pixels into the index's entries, and Update turns them into textures on
 * the cards that wait for them. Most of this depends on index_, which is null until a valid index
 * arrives and again after closing, so late calls return early.
 */
#include "ui/account/UITutorialManager.h"

#include "account/store/OSSManager.h"
#include "core/Extension.h"
#include "core/Env.h"
#include "engine/app/Redraw.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Templates.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "ui/account/AccountBuild.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {
namespace {

using namespace AccountBuild;
using Engine::SceneObject;
using Engine::UI::HAlign;

Engine::Handle<UITutorialManager> s_tutorials;

constexpr float kCardHeight = 150;

// Null when there is no overlay or it has no dialog; callers then skip their message.
UIDlg* dlg() {
    UIOverlay* o = UIOverlay::Instance();
    return o ? o->Dlg : nullptr;
}

bool isWebAddress(const std::string& link) { return link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0; }

} // namespace

// Returns the living panel or makes a hidden one under the overlay. Null means there is no overlay
// or the template could not be made.
UITutorialManager* UITutorialManager::Instance() {
    if (UITutorialManager* t = s_tutorials.Get()) return t;
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay) return nullptr;
    SceneObject* o = Engine::Templates::Instantiate(Template, overlay->Owner());
    if (!o) return nullptr;
    o->SetActive(false);
    s_tutorials = Engine::Handle<UITutorialManager>(o->GetComponent<UITutorialManager>());
    return s_tutorials.Get();
}

void UITutorialManager::OnCreated() {
    Widget::OnCreated();
    SceneObject* root = Owner();
    Tags = root->FindChild("Tags");
    Loading = root->FindChild("Loading");
    Title = Engine::UI::FindComponent<Engine::UI::Label>(root, "Header/Label");
    InfoBox = Engine::UI::FindComponent<Engine::UI::Label>(root, "InfoBox");
    ItemContainer = root->FindChild("Items/Viewport/Content");
    if (auto* list = ItemContainer ? ItemContainer->GetComponent<Engine::UI::VerticalLayoutGroup>() : nullptr)
        list->spacing = 10;
}

// Starts every opening from nothing: the old index is released, textures and cards are dropped,
// and the loading mark stands in until onIndex hides it. The tabs stay hidden until a new index
// has been accepted.
void UITutorialManager::Activate() {
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling();
    ModalStack::Push(this, [h = Engine::Handle<UITutorialManager>(this)] {
        if (UITutorialManager* t = h.Get()) t->Deactivate();
    });
    if (Tags) Tags->SetActive(false);
    if (Loading) Loading->SetActive(true);
    if (InfoBox) InfoBox->Owner()->SetActive(false);
    if (Title) Title->SetText(Extension::LocString("_tut_title"));
    if (index_) index_->Release();
    index_.reset();
    textures_.clear();
    // An empty list just removes the cards of the last opening.
    fillCards({});
    if (Engine::Prefs::GetInt("TUT_VERSION", 0) < 0) return; // the catalogue is switched off
    // The fetch can outlast the panel, so both callbacks go through a handle. The first brings the
    // index, the second the number of a thumbnail that is ready to load.
    Engine::Handle<UITutorialManager> h(this);
    catalogue_.FetchIndex(
        [h](std::shared_ptr<TutorialGroup> index) {
            if (UITutorialManager* t = h.Get()) t->onIndex(std::move(index));
        },
        [h](int i) {
            if (UITutorialManager* t = h.Get()) t->onThumb(i);
        });
}

// The download is cancelled before the index is released. A thumbnail call that still came in
// later would find index_ null and return.
void UITutorialManager::Deactivate() {
    CancelDownload();
    if (index_) index_->Release();
    index_.reset();
    textures_.clear();
    ModalStack::Remove(this);
    Owner()->SetActive(false);
}

void UITutorialManager::CancelDownload() { catalogue_.Cancel(); }

// Takes over a fetched index; null means the fetch failed. A rejected index never reaches index_,
// so the panel stays without tabs and cards and a dialog gives the reason.
void UITutorialManager::onIndex(std::shared_ptr<TutorialGroup> index) {
    auto fail = [] {
        // Without the store's settings say which one is missing rather than "try later".
        const std::string problem = Account::OSSManager::ConfigurationProblem();
        if (UIDlg* d = dlg())
            d->ActivatInfo("_tut_no_news_title", problem.empty() ? "_tut_try_later" : problem, "_ok", nullptr);
    };
    if (!index) return fail();
    if (Loading) Loading->SetActive(false);
    Engine::Prefs::SetInt("MY_TUT_VERSION", Engine::Prefs::GetInt("TUT_VERSION", 0));
    try {
        // Called only for the exception it throws; the result is dropped. It has to pass before
        // index_ is set, because SelectTab calls it again with no guard.
        index->GetGroups(); // two groups of one name cannot be tabs
    } catch (const std::exception&) {
        return fail();
    }
    index_ = std::move(index);
    if (Title) Title->SetText(index_->Name.empty() ? Extension::LocString("_tut_title") : index_->Name);
    // The tabs, in index order.
    if (Tags) {
        for (SceneObject* c : Tags->Children()) SceneObject::Destroy(c);
        Tags->SetActive(true);
        const float w = 130;
        // Centres the row of tabs: three groups start at -130 and land at -130, 0 and 130; a
        // single one sits at 0.
        float x = -0.5f * w * static_cast<float>(index_->Subs.size() - 1);
        for (const auto& g : index_->Subs) {
            const std::string name = g.Name;
            // The "Tab_" prefix plus the group's name is what SelectTab compares to colour the
            // chosen tab. The name is captured as a copy because the button outlives this loop.
            Btn(Tags, "Tab_" + name, name, {x, 0}, {w - 8, 44}, Grey(), [this, name] { SelectTab(name); });
            x += w;
        }
    }
    // The tab chosen last time is kept if the new index still has it, otherwise the first group is
    // taken. With no groups at all the old name is passed on and simply yields an empty list.
    bool found = false;
    for (const auto& g : index_->Subs) found = found || g.Name == selected_;
    SelectTab(found || index_->Subs.empty() ? selected_ : index_->Subs.front().Name);
}

// Shows one group: recolours the tabs, sets the note and rebuilds the cards. It does nothing
// before an index has arrived, and an unknown name gives no note and no cards.
void UITutorialManager::SelectTab(const std::string& name) {
    if (!index_) return;
    selected_ = name;
    const auto groups = index_->GetGroups();
    const auto infos = index_->GetGroupInfos();
    if (Tags)
        for (SceneObject* c : Tags->Children())
            if (auto* img = c->GetComponent<Engine::UI::Image>())
                img->color = c->Name() == "Tab_" + name ? Accent() : Grey();
    auto info = infos.find(name);
    const bool note = info != infos.end() && !info->second.empty();
    // The list starts below the note when there is one.
    if (SceneObject* items = Owner()->FindChild("Items"))
        Engine::UI::RectOf(items)->SetOffsetMax({Engine::UI::RectOf(items)->OffsetMax().x, note ? -190.0f : -130.0f});
    // A note that reads exactly "当前版本" (current version) is a marker: the program's own version is
    // shown in its place. The info iterator is read only when note is true, which already rules
    // out end().
    if (InfoBox) {
        InfoBox->Owner()->SetActive(note);
        if (note)
            InfoBox->SetText(info->second == "当前版本"
                                 ? Extension::LocString("_tut_current_version") + Env::AppVersion.ToString()
                                 : info->second);
    }
    auto g = groups.find(name);
    fillCards(g == groups.end() ? std::vector<TutorialDataSub>{} : g->second);
}

// Replaces the cards with one for each entry. cards_ and cardThumbs_ run in parallel and Update
// pairs them by position, so every branch must add exactly one thumb name, "" where there is no
// preview.
void UITutorialManager::fillCards(const std::vector<TutorialDataSub>& entries) {
    for (SceneObject* c : cards_) SceneObject::Destroy(c);
    cards_.clear();
    cardThumbs_.clear();
    if (!ItemContainer) return;
    for (const TutorialDataSub& e : entries) {
        SceneObject* card = Engine::UI::CreateUiObject("Card", ItemContainer);
        Engine::UI::RectOf(card)->SetSizeDelta({880, kCardHeight});
        auto* bg = card->AddComponent<Engine::UI::Image>();
        bg->color = UIStyle::Instance().Bkg(1.5f);
        auto* layout = card->AddComponent<Engine::UI::LayoutElement>();
        layout->preferredHeight = kCardHeight;
        // Type 0 is a tutorial with a preview, 1 a question, 2 a news item. Another value still
        // gives a card, but a blank one.
        if (e.Type == 0) {
            auto* preview = Engine::UI::CreateUiObject("Preview", card);
            Place(preview, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {230, 130});
            auto* img = preview->AddComponent<Engine::UI::RawImage>();
            img->color = {0.2f, 0.2f, 0.22f, 1};
            img->raycastTarget = false;
            const float left = 120;
            Text(card, "Title", kTextSize, HAlign::Left, {left, -8}, {600, 28}, true)->SetText(e.Title);
            // y is the top of the next text line. A full card puts the author at -40, the stars at
            // -64 and the description at -88 with a height of 150 - 88 - 10 = 52. A Simplize card
            // starts the description at -40 and has 100 for it.
            float y = -40;
            if (!e.Simplize) {
                Text(card, "Author", kSmallSize, HAlign::Left, {left, y}, {600, 22})
                    ->SetText(Extension::LocString("_tut_author") + e.Author);
                std::string stars;
                // The clamp holds the row to five stars: a difficulty of 7 gives five, a negative
                // one none.
                for (int i = 0; i < std::clamp(e.Difficulty, 0, 5); ++i) stars += "★";
                Text(card, "StarGroup", kSmallSize, HAlign::Left, {left, y - 24}, {600, 22})->SetText(stars);
                y -= 48;
            }
            Text(card, "Desc", kSmallSize, HAlign::Left, {left, y}, {600, kCardHeight + y - 10})->SetText(e.Desc);
            // The listeners need their own copy: the entries can come from a list local to
            // SelectTab, which is gone by the time a button is clicked.
            const TutorialDataSub entry = e;
            if (!e.Proj.empty())
                Btn(card, "DownloadBtn", Extension::LocString("_tut_download_project"), {360, -96}, {130, 40}, Accent(),
                    [this, entry] { OnDownloadProj(entry); });
            // Only a web address can open, so only one gets a button.
            if (isWebAddress(e.Link))
                Btn(card, "VideoLink", Extension::LocString("_tut_watch"), {360, -44}, {130, 40},
                    {0.2f, 0.56f, 1.0f, 1}, [this, entry] { OpenLink(entry); });
            cardThumbs_.push_back(e.Thumb);
        } else if (e.Type == 1 || e.Type == 2) {
            const bool news = e.Type == 2;
            auto* title = Text(card, "TTitle", kTextSize, HAlign::Left, {0, -10}, {840, 28}, true);
            title->SetText(Extension::LocString(news ? "_tut_news" : "_tut_qa") + e.Title);
            title->color = news ? glm::vec4(0, 1, 0, 1) : glm::vec4(0, 1, 1, 1);
            Text(card, "TDesc", kSmallSize, HAlign::Left, {0, -44}, {840, 60})->SetText(e.Desc);
            if (news) Text(card, "TDate", kSmallSize, HAlign::Left, {0, -110}, {840, 22})->SetText(e.Date);
            const TutorialDataSub entry = e;
            // Questions and news have no separate link button; the whole card is clickable when
            // its link is a web address.
            if (isWebAddress(e.Link))
                card->AddComponent<Engine::UI::Button>()->onClick.AddListener([this, entry] { OpenLink(entry); });
            cardThumbs_.push_back("");
        } else {
            cardThumbs_.push_back("");
        }
        cards_.push_back(card);
    }
}

// The number counts through GetAllThumbSubs of the current index, so it is checked against that
// list. This only loads the pixels; Update puts them on a card.
void UITutorialManager::onThumb(int i) {
    if (!index_) return;
    auto subs = index_->GetAllThumbSubs();
    if (i < 0 || i >= static_cast<int>(subs.size())) return;
    subs[i]->LoadTexture(Env::TutorialCacheDir());
}

void UITutorialManager::Update() {
    // Cards show their thumbnails once loaded.
    if (!index_) return;
    // Rebuilt on each call, keyed by thumbnail name. The pointers lead into index_ and must not be
    // kept beyond this call.
    std::map<std::string, const TutorialDataSub*> loaded;
    for (TutorialDataSub* s : index_->GetAllThumbSubs())
        if (s->Texture) loaded[s->Thumb] = s;
    for (size_t i = 0; i < cards_.size() && i < cardThumbs_.size(); ++i) {
        auto it = loaded.find(cardThumbs_[i]);
        if (cardThumbs_[i].empty() || it == loaded.end()) continue;
        auto* img = Engine::UI::FindComponent<Engine::UI::RawImage>(cards_[i], "Preview", false);
        // A card that already has its picture is passed over, so the work below happens once per
        // card.
        if (!img || img->texture) continue;
        // Textures are shared by thumbnail name. Two cards with the same picture use one texture,
        // and returning to a tab finds it still here instead of copying the pixels again.
        auto& tex = textures_[cardThumbs_[i]];
        if (!tex) {
            const TutorialDataSub& s = *it->second;
            tex = Engine::Texture2D::Create(s.TextureWidth, s.TextureHeight);
            auto& data = tex->RawData();
            // Four bytes a pixel. The rows are copied in reverse, so in a picture 130 high row 0
            // goes to row 129.
            const size_t stride = static_cast<size_t>(s.TextureWidth) * 4;
            for (int y = 0; y < s.TextureHeight; ++y)
                std::copy_n(&(*s.Texture)[static_cast<size_t>(y) * stride], stride,
                            &data[static_cast<size_t>(s.TextureHeight - 1 - y) * stride]);
            tex->Apply();
        }
        img->texture = tex;
        // White replaces the dark placeholder colour, which would otherwise tint the picture.
        img->color = glm::vec4(1.0f);
        Engine::Redraw::Request();
    }
}

void UITutorialManager::OpenLink(const TutorialDataSub& entry) {
    // Only web addresses leave the program.
    if (isWebAddress(entry.Link)) Engine::Platform::OpenURL(entry.Link);
}

// Downloads a tutorial's project into the library once. The preference under the prefix and Proj
// holds 1 after a successful import, and from then on a click only brings up a notice.
void UITutorialManager::OnDownloadProj(const TutorialDataSub& entry) {
    const std::string key = std::string(TutorialCatalogue::DownloadedPrefix) + entry.Proj;
    if (Engine::Prefs::GetInt(key, 0) == 1) {
        if (UIDlg* d = dlg()) d->ActivateError("_tut_already_downloaded", "_tut_reinstall", "_ok", nullptr);
        return;
    }
    UIOverlay* overlay = UIOverlay::Instance();
    if (overlay && overlay->Loading) overlay->Loading->FadeIn(0.6f, ELoadAnim::Circle, false, 0.25f);
    // These callbacks capture nothing of the panel and look the overlay up afresh, so they still
    // work if the panel has gone meanwhile.
    catalogue_.DownloadProject(
        entry.Proj,
        [](float p) {
            if (UIOverlay* o = UIOverlay::Existing(); o && o->Loading)
                o->Loading->ShowProgress(Extension::LocString("_tut_downloading"), 1, 1, p);
        },
        [key](const std::string& folder) {
            // An empty folder means the file arrived but its import failed. The loading screen is
            // taken down first in either case, so that the dialog is not left behind it.
            if (UIOverlay* o = UIOverlay::Existing(); o && o->Loading) o->Loading->FadeOut(0.25f);
            // Marked only once it is in the library: a failed import may be downloaded again.
            if (!folder.empty()) Engine::Prefs::SetInt(key, 1);
            if (UIDlg* d = dlg()) {
                if (folder.empty())
                    d->ActivateError("_info_load_file_failed_title", "_info_load_file_failed_info", "_ok", nullptr);
                else d->ActivateError("_tut_downloaded", "_tut_see_my_projects", "_ok", nullptr);
            }
        },
        [] {
            // The preference is left untouched here, so the same project can be asked for again.
            if (UIOverlay* o = UIOverlay::Existing(); o && o->Loading) o->Loading->FadeOut(0.25f);
            if (UIDlg* d = dlg()) d->ActivateError("_tut_download_failed", "_tut_check_network", "_ok", nullptr);
        });
}

} // namespace Quorvel::UI
