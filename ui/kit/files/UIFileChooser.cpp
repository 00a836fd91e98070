#include "ui/kit/files/UIFileChooser.h"

#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiControls.h"
#include "ui/kit/GroupItem.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/Widget.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/PanelFrame.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::Log;
using Engine::Prefs;
using Engine::SceneObject;
namespace fs = std::filesystem;

namespace {
std::string lowerExtension(const fs::path& p) {
    std::string e = p.extension().string();
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

// Names in the order people read them: letters without regard to case, and a run of digits by its
// number, so "pic2" comes before "pic19" and "Pic10" between them.
bool readingOrder(const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string(), y = b.filename().string();
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (digit(x[i]) && digit(y[j])) {
            size_t ie = i, je = j;
            while (ie < x.size() && digit(x[ie])) ++ie;
            while (je < y.size() && digit(y[je])) ++je;
            while (i + 1 < ie && x[i] == '0') ++i; // leading zeros do not count
            while (j + 1 < je && y[j] == '0') ++j;
            if (ie - i != je - j) return ie - i < je - j; // fewer digits: a smaller number
            if (const int c = x.compare(i, ie - i, y, j, je - j); c != 0) return c < 0;
            i = ie;
            j = je;
            continue;
        }
        const int cx = std::tolower(static_cast<unsigned char>(x[i])),
                  cy = std::tolower(static_cast<unsigned char>(y[j]));
        if (cx != cy) return cx < cy;
        ++i;
        ++j;
    }
    if (x.size() - i != y.size() - j) return x.size() - i < y.size() - j;
    return x < y; // names alike but for case or zeros still keep one order
}

fs::path startFolder(const fs::path& asked) {
    std::error_code ec;
    if (!asked.empty() && fs::is_directory(asked, ec)) return asked;
    const fs::path last = Prefs::GetString(UIFileChooser::LastFolderKey, "");
    if (!last.empty() && fs::is_directory(last, ec)) return last;
    if (const char* home = std::getenv("HOME"); home && fs::is_directory(home, ec)) return home;
    return fs::current_path(ec);
}

Button* textButton(SceneObject* parent, const std::string& name, const std::string& text, float right,
                   float width = 160.0f) {
    Button* b = UiControls::CreateButton(parent, name, text);
    RectTransform* r = RectOf(b->Owner());
    r->SetAnchors(glm::vec2(1.0f, 0.0f), glm::vec2(1.0f, 0.0f));
    r->SetPivot(glm::vec2(1.0f, 0.0f));
    r->SetSizeDelta(glm::vec2(width, 52.0f));
    r->SetAnchoredPosition(glm::vec2(-right, 16.0f));
    if (auto* label = b->Owner()->GetComponentInChildren<Label>()) label->fontSize = 22.0f;
    return b;
}
} // namespace

UIFileChooser* UIFileChooser::Open(SceneObject* parent, const Native::QVUI::PickRequest& request, Done done) {
    SceneObject* layer = CreateUiObject("FileChooser", parent);
    RectOf(layer)->StretchToParent();
    // A layer of its own above the overlay canvas: the operation that asks for files shows its
    // loading overlay first, and the chooser must take the clicks and keys over it.
    auto* canvas = layer->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = UIOverlay::SortingOrder + 1;
    ShellWidgets::Panel(layer, "Shade", glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
    auto* c = layer->AddComponent<UIFileChooser>();
    c->request_ = request;
    c->done_ = std::move(done);
    ModalStack::Push(
        c,
        [h = Engine::Handle<UIFileChooser>(c)] {
            if (UIFileChooser* chooser = h.Get()) chooser->OnCancel();
        },
        [h = Engine::Handle<UIFileChooser>(c)] {
            if (UIFileChooser* chooser = h.Get()) chooser->OnOpen();
        });
    // Plain keys reach no shortcut while the path line is being typed in.
    if (EventSystem* events = EventSystem::Current())
        c->upKey_ = events->AddShortcut(Engine::Key::Backspace, false, false, [h = Engine::Handle<UIFileChooser>(c)] {
            UIFileChooser* chooser = h.Get();
            if (chooser && ModalStack::Top() == chooser) chooser->Up();
        });

    SceneObject* panel = CreateUiObject("Panel", layer);
    RectOf(panel)->StretchToParent(glm::vec2(60.0f, 40.0f), glm::vec2(-60.0f, -40.0f));
    ShellWidgets::Panel(panel, "Bkg", ShellColors::Pane());
    const std::string untitled = Extension::LocString(request.folders ? "_choose_folder" : "_select_file");
    Label* title = ShellWidgets::Text(panel, "Title",
                                      request.title.empty() ? untitled : Extension::LocString(request.title), 26.0f);
    title->bold = true;
    RectTransform* tr = RectOf(title->Owner());
    tr->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    tr->SetPivot(glm::vec2(0.5f, 1.0f));
    tr->SetSizeDelta(glm::vec2(-40.0f, 48.0f));
    tr->SetAnchoredPosition(glm::vec2(0.0f, -10.0f));

    Button* up = ShellWidgets::IconButton(panel, "Up", "SVG/back", 48.0f, [c] { c->Up(); });
    RectTransform* ur = RectOf(up->Owner());
    ur->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f));
    ur->SetPivot(glm::vec2(0.0f, 1.0f));
    ur->SetAnchoredPosition(glm::vec2(12.0f, -60.0f));
    c->path_ = UiControls::CreateInputField(panel, "Path");
    if (Label* text = c->path_->textComponent) {
        text->fontSize = 19.0f;
        text->color = ShellColors::Front();
    }
    c->path_->onSubmit.AddListener([c](const std::string& typed) { c->OnTypedPath(typed); });
    RectTransform* pr = RectOf(c->path_->Owner());
    pr->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    pr->SetPivot(glm::vec2(0.0f, 1.0f));
    pr->SetSizeDelta(glm::vec2(-90.0f, 48.0f));
    pr->SetAnchoredPosition(glm::vec2(70.0f, -60.0f));

    c->list_ = UiControls::CreateScrollView(panel, "List", true);
    RectOf(c->list_->Owner())->StretchToParent(glm::vec2(12.0f, 84.0f), glm::vec2(-12.0f, -116.0f));
    c->problem_ = ShellWidgets::Text(panel, "Problem", "", 19.0f);
    c->problem_->color = ShellColors::Warning();
    RectTransform* wr = RectOf(c->problem_->Owner());
    wr->SetAnchors(glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 0.0f));
    wr->SetPivot(glm::vec2(0.0f, 0.0f));
    wr->SetSizeDelta(glm::vec2(-420.0f, 52.0f));
    wr->SetAnchoredPosition(glm::vec2(24.0f, 16.0f));

    const float openWidth = request.folders ? 220.0f : 160.0f;
    Button* open = textButton(panel, "Open", Extension::LocString(request.folders ? "_choose_folder" : "_open"), 16.0f,
                              openWidth);
    open->onClick.AddListener([c] { c->OnOpen(); });
    Button* cancel = textButton(panel, "Cancel", Extension::LocString("_cancel"), 32.0f + openWidth);
    cancel->onClick.AddListener([c] { c->OnCancel(); });

    c->Navigate(startFolder(request.start));
    return c;
}

UIFileChooser* UIFileChooser::OpenFolder(SceneObject* parent, const std::string& title, const std::string& start,
                                         Done done) {
    Native::QVUI::PickRequest request;
    request.title = title;
    request.folders = true;
    request.start = start;
    return Open(parent, request, std::move(done));
}

std::function<Engine::SceneObject*()>& UIFileChooser::Host() {
    static std::function<Engine::SceneObject*()> host;
    return host;
}

void UIFileChooser::InstallAsPicker() {
    Native::QVUI::SetPicker([](const Native::QVUI::PickRequest& request, Native::QVUI::Picked done) {
        // Over the editor while it shows, else over the screen that shows instead (home).
        Engine::SceneObject* parent = PanelFrame::ShownRoot();
        if (!parent && Host()) parent = Host()();
        if (!parent) parent = PanelFrame::Get().Root.Get();
        if (!parent) {
            if (done) done({});
            return;
        }
        Open(parent, request, [done = std::move(done)](std::vector<std::string> paths) {
            if (done) done(std::move(paths));
        });
    });
}

bool UIFileChooser::Accepts(const fs::path& file) const {
    if (request_.extensions.empty()) return true;
    const std::string e = lowerExtension(file);
    return std::find(request_.extensions.begin(), request_.extensions.end(), e) != request_.extensions.end();
}

void UIFileChooser::Navigate(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> folders, files;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path p = it->path();
        const std::string name = p.filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        if (it->is_directory(typeError)) folders.push_back(p);
        else if (!request_.folders && it->is_regular_file(typeError) && Accepts(p)) files.push_back(p);
    }
    if (ec) {
        Log::Warning("file chooser: cannot read " + folder.string() + ": " + ec.message());
        return; // stay where we are
    }
    std::sort(folders.begin(), folders.end(), readingOrder);
    std::sort(files.begin(), files.end(), readingOrder);
    folder_ = folder;
    selected_.clear();
    anchor_.clear();
    entries_ = folders;
    entries_.insert(entries_.end(), files.begin(), files.end());
    isFolder_.assign(entries_.size(), false);
    std::fill(isFolder_.begin(), isFolder_.begin() + static_cast<long>(folders.size()), true);
    Prefs::SetString(LastFolderKey, folder_.string());
    path_->SetTextWithoutNotify(folder_.string());
    say("");
    refreshRows();
}

void UIFileChooser::Up() {
    if (folder_.has_parent_path() && folder_.parent_path() != folder_) Navigate(folder_.parent_path());
}

void UIFileChooser::OnEntry(const fs::path& entry, bool folder) {
    if (folder) {
        Navigate(entry);
        return;
    }
    // Shift in a multiple pick takes every file from the last file clicked up to this one.
    EventSystem* events = EventSystem::Current();
    const bool shift = events && (events->InputSource().Key(Engine::Key::LeftShift) ||
                                  events->InputSource().Key(Engine::Key::RightShift));
    if (shift && request_.multiple && !anchor_.empty()) {
        const auto from = std::find(entries_.begin(), entries_.end(), anchor_);
        const auto to = std::find(entries_.begin(), entries_.end(), entry);
        if (from != entries_.end() && to != entries_.end()) {
            auto first = std::min(from, to), last = std::max(from, to);
            selected_.clear();
            for (auto it = first; it <= last; ++it)
                if (!isFolder_[static_cast<size_t>(it - entries_.begin())]) selected_.insert(*it);
            lastClicked_.clear();
            refreshRows(false);
            return;
        }
    }
    const double now = Widget::RealTime();
    if (entry == lastClicked_ && now - lastClickTime_ < GroupItem::DoubleClickTime) {
        lastClicked_.clear();
        selected_.insert(entry); // the first click of the pair may have toggled it off
        OnOpen();
        return;
    }
    lastClicked_ = entry;
    lastClickTime_ = now;
    anchor_ = entry;
    if (selected_.erase(entry) == 0) {
        if (!request_.multiple) selected_.clear();
        selected_.insert(entry);
    }
    refreshRows(false);
}

void UIFileChooser::OnOpen() {
    if (request_.folders) {
        finish({folder_.string()});
        return;
    }
    if (selected_.empty()) return;
    std::vector<std::string> paths;
    for (const auto& p : selected_) paths.push_back(p.string());
    finish(std::move(paths));
}

void UIFileChooser::OnTypedPath(const std::string& typed) {
    std::string text = typed;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
    if (text.empty() || text == folder_.string()) return;
    fs::path path;
    if (const char* home = std::getenv("HOME"); home && (text == "~" || text.rfind("~/", 0) == 0))
        path = fs::path(home) / text.substr(text.size() > 1 ? 2 : 1);
    else path = fs::path(text);
    if (path.is_relative()) path = folder_ / path;
    path = path.lexically_normal();
    if (!path.has_filename() && path != path.root_path()) path = path.parent_path(); // "folder/" is "folder"
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        Navigate(path);
        return;
    }
    path_->SetTextWithoutNotify(folder_.string());
    if (!fs::is_regular_file(path, ec)) return say(Extension::LocString("_path_not_found"));
    if (request_.folders || !Accepts(path)) return say(Extension::LocString("_path_wrong_kind"));
    finish({path.string()});
}

std::string UIFileChooser::Problem() const { return problem_ ? problem_->Text() : std::string(); }

void UIFileChooser::say(const std::string& problem) {
    if (problem_) problem_->SetText(problem);
    Canvas::MarkDirty();
}

void UIFileChooser::OnCancel() { finish({}); }

void UIFileChooser::OnDestroy() {
    ModalStack::Remove(this);
    if (EventSystem* events = EventSystem::Current(); events && upKey_) events->RemoveShortcut(upKey_);
    upKey_ = 0;
}

void UIFileChooser::finish(std::vector<std::string> paths) {
    ModalStack::Remove(this);
    Done done = std::move(done_);
    SceneObject::Destroy(Owner());
    if (done) done(std::move(paths));
}

void UIFileChooser::refreshRows(bool toTop) {
    SceneObject* content = list_->content->Owner();
    for (SceneObject* row : content->Children()) SceneObject::DestroyImmediate(row);
    if (entries_.empty()) {
        Label* none = ShellWidgets::Text(content, "Empty",
                                         Extension::LocString(request_.folders ? "_no_folders" : "_no_files"), 20.0f);
        none->color = ShellColors::Dim();
        none->Owner()->AddComponent<LayoutElement>()->preferredHeight = RowHeight;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        const fs::path entry = entries_[i];
        const bool folder = isFolder_[i];
        SceneObject* row = CreateUiObject(entry.filename().string(), content);
        row->AddComponent<LayoutElement>()->preferredHeight = RowHeight;
        auto* bkg = row->AddComponent<Engine::UI::Image>();
        bkg->color = selected_.count(entry) ? ShellColors::Accent() : ShellColors::Bar();
        auto* button = row->AddComponent<Button>();
        button->onClick.AddListener([this, entry, folder] { OnEntry(entry, folder); });
        SceneObject* icon = CreateUiObject("Icon", row);
        ShellWidgets::PlaceH(icon, 12.0f, 36.0f, 36.0f);
        auto* img = icon->AddComponent<Engine::UI::Image>();
        img->raycastTarget = false;
        img->preserveAspect = true;
        img->SetIcon(folder ? "SVG/folder" : "SVG/file");
        Label* name = ShellWidgets::Text(row, "Label", entry.filename().string(), 20.0f);
        ShellWidgets::PlaceH(name->Owner(), 60.0f, 900.0f, RowHeight);
    }
    if (toTop) list_->SetNormalizedPosition(glm::vec2(0.0f, 1.0f));
    Canvas::MarkDirty();
}

} // namespace Quorvel::UI
