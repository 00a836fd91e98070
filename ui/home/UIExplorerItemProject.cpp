/*
 * Fills a library tile from a project record and carries out what the user asks of that project.
 * Activate copies the record into pfi_, which the menu, renaming, deleting and tagging then read.
 * A tile can be filled again, so Activate and OnRelease both clear the thumbnail and leave edit
 * mode. Taps arrive through Select, which marks the tile in edit mode and otherwise opens the
 * project through the handler.
 */
#include "ui/home/UIExplorerItemProject.h"

#include "ui/hooks/AppHooks.h"
#include "core/Config.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "project/FileManager.h"
#include "project/Thumbnail.h"
#include "ui/editor/newnode/GatherMedia.h"
#include "ui/home/UIProjectManager.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIOverlayMenu.h"
#include "ui/kit/UIPopup.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/UIDlg.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace Quorvel::UI {

namespace {

// The file clock and the system clock may count from different epochs, so the time is carried over
// as a distance from now: a file changed 90 seconds ago by the file clock becomes the system
// clock's now minus 90 seconds. The two now() calls are not simultaneous, but the slip is far
// below the minute shown.
std::string DateText(fs::file_time_type t) {
    using namespace std::chrono;
    const auto sys = system_clock::now() + duration_cast<system_clock::duration>(t - fs::file_time_type::clock::now());
    const std::time_t tt = system_clock::to_time_t(sys);
    std::tm local{};
    localtime_r(&tt, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return buf;
}

// One unit is 1024 * 1024 bytes, with one decimal: 1572864 bytes give "1.5M" and 20000 bytes give
// "0.0M".
std::string SizeText(std::int64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1fM", static_cast<double>(bytes) / 1024.0 / 1024.0);
    return buf;
}

// Without a loading cover the work runs at once, inside this call. With one it is handed over to
// the loader, so it must own whatever it captures.
void Behind(float alpha, bool fadeout, std::function<void()> work) {
    UIOverlay* overlay = UIOverlay::Instance();
    if (overlay && overlay->Loading) overlay->Loading->Load(std::move(work), alpha, fadeout, ELoadAnim::Circle, 0.25f);
    else work();
}

void RefreshLibrary() {
    if (UIProjectManager* library = UIProjectManager::Instance()) library->RefreshItems(false);
}

} // namespace

// The static makes one slot for all tiles, assigned and called through the same reference. An
// unfilled slot tests false, which keeps its entry out of the menu.
UIExplorerItemProject::ProjectAction& UIExplorerItemProject::ShareOpener() {
    static ProjectAction opener;
    return opener;
}

UIExplorerItemProject::ProjectAction& UIExplorerItemProject::TemplatePlayerOpener() {
    static ProjectAction opener;
    return opener;
}

void UIExplorerItemProject::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp,
                                     UIExplorer::Handler handler) {
    UIExplorerItem::Activate(owner, exp, std::move(handler));
    Selected = false;
    const UIStyle& style = UIStyle::Instance();
    if (Bkg) Bkg->color = style.Bkg(2);
    for (Engine::UI::Graphic* g : Fronts)
        if (g) g->color = style.Front(0);
    // The pointer form of any_cast gives null for another type instead of throwing. The badge,
    // name, date, size and thumbnail path below come from pfi_, so it is set first.
    if (exp_ && exp_->Extra.has_value())
        if (const auto* info = std::any_cast<Project::ProjetFileInfo>(&exp_->Extra)) pfi_ = *info;
    if (MINI) MINI->SetActive(pfi_.MINI);
    if (Frame) {
        Frame->color = style.FrameColor2();
        Frame->Owner()->SetActive(false);
    }
    if (Cover) Cover->Owner()->SetActive(false);
    if (NameField) {
        // Sample projects ship with localisation keys as their names.
        NameField->SetTextWithoutNotify(Extension::LocString(pfi_.Name));
        NameField->readOnly = true;
    }
    showNameField(false);
    if (Layout == ExplorerData::EGroupLayout::List) {
        if (LastModifedTime) LastModifedTime->SetText(pfi_.QVPath.empty() ? "" : DateText(pfi_.LastModifiedTime));
        if (ProjectSize) ProjectSize->SetText(SizeText(pfi_.Size));
    }
    thumbTex_.reset();
    if (Preview) Preview->texture = nullptr;
    if (PreviewNote) PreviewNote->Owner()->SetActive(false);
    const fs::path thumb = fs::path(pfi_.Dir) / Env::ThumbFileName;
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link with a missing target still gets in here
    // and is reported; a check that followed links would take it for no thumbnail. A project
    // without the file skips the block, with no log line and no note.
    if (Preview && fs::exists(fs::symlink_status(thumb, ec))) {
        std::string why = "is a link";
        auto image = fs::is_symlink(fs::symlink_status(thumb, ec)) ? nullptr
                                                                   : Project::Thumbnail::Read(thumb.string(), &why);
        thumbTex_ = image ? Engine::Texture2D::FromImage(*image, "ProjectThumb") : nullptr;
        if (thumbTex_) {
            Preview->texture = thumbTex_;
            Preview->color = glm::vec4(1.0f);
        } else {
            Engine::Log::Error("can't load thumbnail for project:" + thumb.string() + "\n" + why);
            if (PreviewNote) {
                PreviewNote->SetText(Extension::LocString("_thumbnail_unreadable"));
                PreviewNote->Owner()->SetActive(true);
            }
        }
    }
    // Comes last because it ends in showMore, where hasMenu must judge the new record, not the
    // former one.
    SetEditMode(false);
}

void UIExplorerItemProject::showNameField(bool editing) {
    // Outside a rename the name is part of the tile's face: a tap on it opens the project.
    if (NameFieldBkg) {
        NameFieldBkg->color = editing ? glm::vec4(0.1f, 0.1f, 0.12f, 1.0f) : glm::vec4(0.0f);
        NameFieldBkg->raycastTarget = editing;
    }
    if (NameField && NameField->textComponent) NameField->textComponent->raycastTarget = false;
    Engine::UI::Canvas::MarkDirty();
}

bool UIExplorerItemProject::hasMenu() const {
    // MINI tiles have no actions; tiles shown by other browsers (the editor's import menu) neither.
    UIProjectManager* library = UIProjectManager::Instance();
    return !pfi_.MINI && library && library->Explorer() == owner_;
}

void UIExplorerItemProject::showMore(bool on) {
    if (MoreIcon) MoreIcon->Owner()->SetActive(on && hasMenu());
}

// Entering clears the check mark, and leaving takes off the cover and the selection, so no mark
// outlives the mode. The menu icon gives way to the edit slot while the mode is on.
void UIExplorerItemProject::SetEditMode(bool on) {
    editMode_ = on;
    if (EditSlot) EditSlot->SetActive(on);
    if (on) {
        if (Check) Check->SetActive(false);
    } else {
        if (Cover) Cover->Owner()->SetActive(false);
        Selected = false;
    }
    showMore(!on);
}

void UIExplorerItemProject::Select(bool flag) {
    if (!editMode_) {
        if (flag) OnOpen();
        return;
    }
    if (Cover) Cover->Owner()->SetActive(flag);
    if (Check) Check->SetActive(flag);
}

void UIExplorerItemProject::OnOpen() {
    if (!exp_ || !owner_) return;
    // Owner, path and handler are copied to locals because the handler may end this tile; no
    // member is read after it runs. Comparing with the saved owner spares a browser the library
    // may have built meanwhile, and leaves the library alone when the tile belongs to another
    // browser.
    UIExplorer* owner = owner_;
    const std::string path = exp_->Path();
    if (UIExplorer::Handler h = handler_) h(path);
    // Opening a project ends this browser (the library builds a new one when it shows again).
    if (UIProjectManager* library = UIProjectManager::Instance(); library && library->Explorer() == owner)
        library->DestroyExplorer();
}

void UIExplorerItemProject::StartRename() {
    if (!NameField) return;
    NameField->readOnly = false;
    showNameField(true);
    // The stored name, not the localised one Activate shows: otherwise ending the edit of a sample
    // project untouched would replace its key with the translation.
    NameField->SetTextWithoutNotify(pfi_.Name);
    NameField->ActivateInputField();
    NameField->SelectAll();
}

void UIExplorerItemProject::OnRename(const std::string& typed) {
    const std::string name = typed; // the field's own text, which changes below
    if (!NameField || NameField->readOnly) return;
    // Closes the edit before anything else, so a second end-of-edit call for the same rename stops
    // at the test above.
    NameField->readOnly = true;
    showNameField(false);
    UIProjectManager* library = UIProjectManager::Instance();
    if (!library || !library->IsShown()) return;
    if (Project::ProjectLibrary::Rename(pfi_, name)) {
        // The shared ExplorerData follows the tile's record, or a later Activate from the same
        // entry would bring back the older copy.
        exp_->Extra = pfi_;
        NameField->SetTextWithoutNotify(name);
    } else {
        NameField->SetTextWithoutNotify(Extension::LocString(pfi_.Name));
        // The name going back is the answer; the reason is said, or the edit seems lost (a toast:
        // the Enter that ended the edit would close a dialog at once).
        if (name != pfi_.Name)
            if (UIPopup* popup = UIPopup::Instance()) popup->ShowToast(Extension::LocString("_info_rename_refused"), 6);
    }
    Engine::UI::Canvas::MarkDirty();
}

bool UIExplorerItemProject::Delete() { return Project::ProjectLibrary::Delete(pfi_); }

void UIExplorerItemProject::SetTag(const std::string& tag) { Project::ProjectLibrary::SetTag(pfi_.Dir, tag); }

std::string UIExplorerItemProject::MyTag() const { return Project::ProjectLibrary::MyTag(pfi_.Dir); }

void UIExplorerItemProject::OnClickMore() {
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay || !overlay->OverlayMenu || !hasMenu()) return;
    if (Frame) Frame->Owner()->SetActive(true);
    // The entries outlive this call, and the tile may be gone or show another project when one is
    // picked. They therefore hold the record by value; renaming and hiding the frame need the tile
    // itself and ask the handle first.
    const Project::ProjetFileInfo info = pfi_;
    Engine::Handle<UIExplorerItemProject> self(this);
    UIPopMenuList items;
    if (Env::IsPC())
        items.emplace_back(Extension::LocString("_open_in_file_browser"), "search",
                           [dir = info.Dir] { Project::FileManager::Main().OpenInFileBrowser(dir); });
    items.emplace_back(Extension::LocString("_export_video"), "export", [dir = info.Dir] {
        Behind(0.8f, false, [dir] { AppHooks::Get().BatchExporterActivate(dir, false); });
    });
    // Each step starts the next: GatherMedia has its turn with the folder, the archive is written
    // behind the cover, then the folder holding it opens. An empty path means failure and leads to
    // the error dialog; an archive at /a/b/p.zip opens /a/b.
    items.emplace_back(Extension::LocString("_export_proj"), "zip", [info] {
        GatherMedia::BeforeArchive({info.Dir}, [info] {
            Behind(0.95f, true, [info] {
                const std::string zip = Project::ProjectLibrary::ExportArchive(info);
                if (zip.empty()) {
                    if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg)
                        o->Dlg->ActivateError("_info_save_failed_title", "_info_save_failed_info", "_ok", nullptr);
                    return;
                }
                Project::FileManager::Main().OpenInFileBrowser(fs::path(zip).parent_path().string());
            });
        });
    });
    if (ShareOpener() && Config::ShareProjectAvailable() && !info.MINI)
        items.emplace_back(Extension::LocString("_upload_share"), "qr_code", [info] {
            const fs::path medias = fs::path(info.Dir) / Env::LocalMediaFolderName;
            std::error_code ec;
            // Only an empty media folder is dropped, before the share panel gets the project. The
            // error code keeps a failed removal from throwing, and sharing goes on regardless.
            if (Project::ProjectLibrary::IsDirectoryEmpty(medias)) fs::remove(medias, ec);
            if (auto& share = ShareOpener()) share(info);
        });
    if (TemplatePlayerOpener())
        items.emplace_back(Extension::LocString("_OpenInTemplateMode"), "open_file", [info] {
            if (auto& open = TemplatePlayerOpener()) open(info);
        });
    // Picking the entry only asks: the deletion sits in the dialog's callback, and with no popup
    // nothing is deleted.
    items.emplace_back(Extension::LocString("_Delete"), "delete", [info] {
        if (UIPopup* popup = UIPopup::Instance())
            popup->ShowDlg(Extension::LocString("_tip"), Extension::LocString("_info_delete_project_info"), [info] {
                Project::ProjectLibrary::Delete(info);
                RefreshLibrary();
            });
    });
    items.emplace_back(Extension::LocString("_Duplicate"), "duplicate", [dir = info.Dir] {
        Behind(0.9f, true, [dir] {
            if (!Project::FileManager::Main().DuplicateProject(dir).empty()) RefreshLibrary();
            else if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg)
                o->Dlg->ActivateError("_info_load_failed_title", "_info_load_failed_info", "_ok", nullptr);
        });
    });
    items.emplace_back(Extension::LocString("_Rename"), "rename", [self] {
        if (UIExplorerItemProject* tile = self.Get()) tile->StartRename();
    });
    overlay->OverlayMenu->Activate(items, [self] {
        if (UIExplorerItemProject* tile = self.Get(); tile && tile->Frame) tile->Frame->Owner()->SetActive(false);
    });
}

void UIExplorerItemProject::OnRelease() {
    // Both references go, the tile's and the picture's, since either one would keep the texture
    // alive.
    thumbTex_.reset();
    if (Preview) Preview->texture = nullptr;
    SetEditMode(false);
}

void UIExplorerItemProject::OnDestroy() { thumbTex_.reset(); }

} // namespace Quorvel::UI
