/*
 * Finds the media a project uses from outside its folder, asks whether to copy them in, and on a
 * yes copies them and points the layers at the copies. BeforeSave and BeforeArchive build the
 * targets for Ask, whose yes answer runs Gather; Step then queues itself on the main dispatcher
 * until the targets are done, and Finish runs the caller's continuation. The state of a run lives
 * in one shared Gathering, which the queued step keeps alive. With nothing to copy, the
 * continuation runs at once, without a question.
 */
#include "ui/editor/newnode/GatherMedia.h"

#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "project/MediaCopy.h"
#include "project/MediaGather.h"
#include "project/ProjectLibrary.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace Quorvel::UI {

namespace {

using Project::MediaCopy;
using Project::MediaGather;

struct Target {
    fs::path folder;
    std::shared_ptr<Logic::Node> root; // the open project's tree; none for a folder
    // The same list goes to the copy and later to the relink, so it must not change in between.
    std::vector<std::string> sources;
};

size_t FileCount(const std::vector<Target>& targets) {
    size_t n = 0;
    for (const auto& t : targets) n += t.sources.size();
    return n;
}

// The open project the person declined to gather for (asked once per opened project).
std::weak_ptr<Logic::Node>& Declined() {
    // Weak, so that a refusal does not keep a closed project's tree alive; once that tree is gone,
    // the lock gives null and matches no open root.
    static std::weak_ptr<Logic::Node> root;
    return root;
}

void SayFailure(const MediaCopy& copy) {
    UIOverlay* o = UIOverlay::Instance();
    if (!o || !o->Dlg) return;
    const bool noRoom = copy.Result() == MediaCopy::EResult::NoRoom;
    const std::string text = Extension::LocString(noRoom ? "_info_gather_no_room" : "_info_media_copy_failed") + "\n" +
                             copy.FailedFile() + (noRoom ? "" : "\n" + copy.Error());
    o->Dlg->ActivateError(noRoom ? "_info_media_no_room_title" : "_info_media_copy_failed_title", text, "_ok", nullptr);
}

// One target copied after the other, a step a frame on the main-thread queue while a worker
// copies, the loading overlay showing how far.
struct Gathering {
    std::vector<Target> targets;
    std::function<void()> then;
    bool thenAfterFailure = false;
    // Index of the target being copied; it equals targets.size() once the run has ended or was cut
    // short.
    size_t next = 0;
    std::unique_ptr<MediaCopy> copy;
    bool ok = true;
};

UILoading* Loading() { return UIOverlay::Instance() ? UIOverlay::Instance()->Loading : nullptr; }

// After a failure the continuation runs only if the caller asked for that: a save still goes
// ahead, an archive does not.
void Finish(const std::shared_ptr<Gathering>& g) {
    if (UILoading* loading = Loading()) loading->FadeOut(0.25f);
    if ((g->ok || g->thenAfterFailure) && g->then) g->then();
}

// The copy of the current target ended: its layers point at the copies.
bool Relink(Gathering& g) {
    const Target& t = g.targets[g.next];
    if (g.copy->Result() != MediaCopy::EResult::Done) {
        SayFailure(*g.copy);
        return false;
    }
    if (t.root) {
        // A project closed meanwhile keeps its links; its copies go with its next clean-up.
        if (t.root == OpenProject::Current().Root) MediaGather::Relink(*t.root, t.sources, g.copy->Copies());
        return true;
    }
    // With no open tree to change, the links are rewritten through the folder, which can fail even
    // though the copy worked; that also ends the run.
    std::string error;
    if (MediaGather::RelinkFolder(t.folder, t.sources, g.copy->Copies(), &error)) return true;
    if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg)
        o->Dlg->ActivateError("_info_save_failed_title", "_info_save_failed_info", "_ok", nullptr);
    return false;
}

void Step(std::shared_ptr<Gathering> g) {
    Dispatcher* d = Dispatcher::Main();
    if (g->copy && g->copy->Finished()) {
        // Relink reads both the copy and the index, so it has to run before either is changed.
        g->ok = Relink(*g);
        g->copy.reset();
        ++g->next;
        // A failure skips the remaining targets: with three of them and the first failing, the
        // index goes from 1 to 3 and no further copy starts. Targets already relinked stay so.
        if (!g->ok) g->next = g->targets.size();
    }
    // Reached in the same call that ended the previous target, so the next copy starts without
    // waiting a frame.
    if (!g->copy && g->next < g->targets.size())
        g->copy = std::make_unique<MediaCopy>(g->targets[g->next].sources,
                                              MediaGather::MediasOf(g->targets[g->next].folder));
    if (!g->copy || !d) {
        g->copy.reset(); // without a queue to step it, nothing is copied
        return Finish(g);
    }
    if (UILoading* loading = Loading())
        loading->ShowProgress("_copying_media", g->copy->Current(), g->copy->Count(), g->copy->Progress());
    d->Enqueue([g] { Step(g); }, 1);
}

void Gather(std::vector<Target> targets, std::function<void()> then, bool thenAfterFailure) {
    auto g = std::make_shared<Gathering>();
    g->targets = std::move(targets);
    g->then = std::move(then);
    g->thenAfterFailure = thenAfterFailure;
    if (UILoading* loading = Loading()) loading->FadeIn(0.9f, ELoadAnim::Circle, true, 0.25f);
    Step(g);
}

// Without a dialog or a main queue the continuation runs unasked, and onDecline is not called, so
// this does not count as a refusal.
void Ask(std::vector<Target> targets, const char* text, std::function<void()> then, bool thenAfterFailure,
         std::function<void()> onDecline) {
    UIOverlay* o = UIOverlay::Instance();
    if (!o || !o->Dlg || !Dispatcher::Main()) {
        if (then) then();
        return;
    }
    // The number is the sum over the targets: two folders with 3 and 2 outside files show 5.
    const std::string info = Extension::LocString(text) + " " + std::to_string(FileCount(targets));
    o->Dlg->ActivateAsk(
        false, "_gather_media_title", info, "_gather_media_copy", "_gather_media_keep",
        [targets, then, thenAfterFailure] { Gather(targets, then, thenAfterFailure); },
        [then, onDecline] {
            // The refusal is recorded before the continuation runs.
            if (onDecline) onDecline();
            if (then) then();
        });
}

} // namespace

void GatherMedia::BeforeSave(std::function<void()> save) {
    const auto root = OpenProject::Current().Root;
    const auto setting = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    // The setting test comes first: with no open project, root is null and would equal an expired
    // refusal.
    if (!setting || setting->ProjectGUID.empty() || Declined().lock() == root) {
        if (save) save();
        return;
    }
    Target t{setting->ProjectPath(), root, {}};
    t.sources = MediaGather::Outside(*root, t.folder);
    if (t.sources.empty()) {
        if (save) save();
        return;
    }
    std::weak_ptr<Logic::Node> weak = root;
    Ask({std::move(t)}, "_gather_media_info", std::move(save), true, [weak] { Declined() = weak; });
}

void GatherMedia::BeforeArchive(const std::vector<std::string>& folders, std::function<void()> archive) {
    std::vector<Target> targets;
    for (const auto& f : folders) {
        // The null root is what makes Relink take the folder's way.
        Target t{f, nullptr, MediaGather::OutsideOfFolder(f)};
        if (!t.sources.empty()) targets.push_back(std::move(t));
    }
    if (targets.empty()) {
        if (archive) archive();
        return;
    }
    // The wording follows the number of folders passed in, not of those with outside media: three
    // folders of which one needs copying still get the backup text.
    Ask(std::move(targets), folders.size() > 1 ? "_gather_media_backup_info" : "_gather_media_info", std::move(archive),
        false, nullptr);
}

std::vector<std::string> GatherMedia::LibraryFolders() {
    std::vector<std::string> folders;
    for (const auto& file : Project::ProjectLibrary::ListProjectFiles()) {
        const std::string dir = fs::path(file).parent_path().string();
        // Only neighbours are compared, so one entry per folder relies on the list naming a
        // folder's files in a row.
        if (folders.empty() || folders.back() != dir) folders.push_back(dir);
    }
    return folders;
}

} // namespace Quorvel::UI
