/*
 * Shows the media picked to take a layer's place, lets a window be dragged along it to choose the
 * part used, and writes the result to the layer. Activate copies the layer's time line and key
 * frames, and ResetMedia measures the picked file and places the window. Apply fits the layer from
 * those copies and, when asked to set the path, copies the file into the project and replaces the
 * media. The window is also kept in the shared item data, so a later Activate can bring it back.
 */
#include "ui/mini/UIMediaReplaceItem.h"
#include "model/OpenProject.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "core/Util.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "media/QVUI.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/DataTransform.h"
#include "model/params/BaseParam.h"
#include "model/nodes/Guid.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PKeyFrame.h"
#include "project/FileManager.h"
#include "ui/mini/TPAssetItem.h"
#include "ui/mini/UITP.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <filesystem>

namespace Quorvel::UI {

using namespace Engine::UI;
namespace fs = std::filesystem;

namespace {
// Clones the key frames, so that fitting a layer can't alter the list it is fitted from. Null
// entries stay null, which keeps length and order the same.
std::vector<std::shared_ptr<Data::PKeyFrame>> Copies(const Logic::Node& n) {
    std::vector<std::shared_ptr<Data::PKeyFrame>> out;
    for (const auto& k : n.GetAllKeyFrames(false, true)) out.push_back(k ? k->Clone() : nullptr);
    return out;
}
} // namespace

void UIMediaReplaceItem::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

UIMediaReplaceItem* UIMediaReplaceItem::Create(Engine::SceneObject* parent, UITP* tp) {
    Engine::SceneObject* root = CreateUiObject("MediaReplace", parent);
    root->AddComponent<Image>()->color = ShellColors::Pane();
    auto* m = root->AddComponent<UIMediaReplaceItem>();
    m->TP = tp;
    m->Duration = ShellWidgets::Text(root, "Duration", "", 15.0f);
    ShellWidgets::PlaceTopLeft(m->Duration->Owner(), 12.0f, 4.0f, 420.0f, 22.0f);
    m->TarStartTime = ShellWidgets::Text(root, "TarStartTime", "", 15.0f, HAlign::Right);
    RectTransform* tr = RectOf(m->TarStartTime->Owner());
    tr->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    tr->SetPivot({1.0f, 1.0f});
    tr->SetSizeDelta({220.0f, 22.0f});
    tr->SetAnchoredPosition({-12.0f, -4.0f});
    m->Strip = CreateUiObject("Strip", root)->AddComponent<Image>();
    m->Strip->color = glm::vec4(0.25f, 0.26f, 0.3f, 1.0f);
    RectOf(m->Strip->Owner())->StretchToParent({12.0f, 10.0f}, {-12.0f, -32.0f});
    m->previewGroup_ = CreateUiObject("Previews", m->Strip->Owner()); // under the shades and the window
    RectOf(m->previewGroup_)->StretchToParent();
    m->DarkenLeft = ShellWidgets::Shade(m->Strip->Owner(), "DarkenLeft", glm::vec4(0, 0, 0, 0.6f));
    m->DarkenRight = ShellWidgets::Shade(m->Strip->Owner(), "DarkenRight", glm::vec4(0, 0, 0, 0.6f));
    m->Frame = ShellWidgets::Shade(m->Strip->Owner(), "Frame", glm::vec4(1.0f, 1.0f, 1.0f, 0.35f));
    root->SetActive(false);
    return m;
}

bool UIMediaReplaceItem::IsImage() const { return dynamic_cast<Logic::NodeMediaImage*>(media_.get()) != nullptr; }

// The layer must exist and have a time line, as both are used unchecked. The item data may be
// null: then nothing counts as picked and the strip shows the layer's own length.
void UIMediaReplaceItem::Activate(const std::shared_ptr<Logic::NodeMedia>& media, std::shared_ptr<TPAssetItemData> data,
                                  std::function<void(const std::string&)> pickedCB, std::function<void()> modifiedCB) {
    Owner()->SetActive(true);
    media_ = media;
    data_ = std::move(data);
    pickedCB_ = std::move(pickedCB);
    modifiedCB_ = std::move(modifiedCB);
    // A copy: Apply can run again with another window and still starts from the timing the layer
    // had here.
    tarTime_ = std::make_shared<Data::DataTimeLine>(*media->TimeLine);
    // Where the kept part begins, the layer's position plus its start: 3 and 2 give 5.
    tarWpos_ = media->GetTimeLinePos() + media->GetTimeLineStart();
    // Apply may have left the frame red for the layer shown before.
    Frame->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.35f);
    oriKeyFrames_ = Copies(*media);
    tarDuration_ = tarTime_->End - tarTime_->Start;
    pickedPath_ = data_ ? data_->_pickedPath : "";
    oriPath_ = media->GetAssetPath();
    srcDuration_ = tarDuration_;
    window_ = MINI::MediaWindow{};
    if (data_ && !pickedPath_.empty()) {
        // A window that was already dragged is not worked out anew; the stored one is set on the
        // next line.
        ResetMedia(pickedPath_, !data_->_picked);
        if (data_->_hasFrame) SetWindow(data_->_frame);
    } else {
        PlaceWindow(); // nothing picked: no start time left from the layer shown before
        ClearPreviews();
    }
    RefreshState();
}

void UIMediaReplaceItem::ResetMedia(const std::string& path, bool resetFrame) {
    if (path.empty()) return;
    pickedPath_ = path;
    if (IsImage()) {
        // A picture has no length of its own, so it takes the layer's and uses the whole window.
        srcDuration_ = tarDuration_;
        window_ = MINI::MediaWindow{};
    } else {
        // The picked media's length, from a decoder of its own.
        float duration = 0.0f;
        if (dynamic_cast<Logic::NodeMediaAudio*>(media_.get())) {
            Native::QVAssetAudio audio;
            if (audio.Init(path)) duration = audio.Duration;
        } else {
            Native::QVAssetVideo video;
            if (video.Init(path)) duration = video.Duration;
            video.Dispose();
        }
        // A file that can't be opened, or reports no length, is treated as being as long as the
        // layer's kept part, which also keeps the later division by srcDuration_ away from an
        // unread length.
        srcDuration_ = duration > 0.0f ? duration : tarDuration_;
        if (resetFrame) {
            const auto& line = *media_->TimeLine;
            // Passes on how far into its media the layer began, as a fraction: a start of 2 in a
            // length of 8 gives 0.25.
            window_ = MINI::MediaWindow::For(tarDuration_, srcDuration_,
                                             line.Duration > 0.0f ? line.Start / line.Duration : 0.0f);
        }
    }
    PlaceWindow();
    RefreshPreviews();
}

// The three lists run in parallel, one entry per tile, and must be emptied together.
void UIMediaReplaceItem::ClearPreviews() {
    for (RawImage* img : previews_) Engine::SceneObject::DestroyImmediate(img->Owner());
    previews_.clear();
    previewTimes_.clear();
    previewPending_.clear();
    Canvas::MarkDirty();
}

void UIMediaReplaceItem::RefreshPreviews() {
    ClearPreviews();
    if (pickedPath_.empty() || !previewGroup_ || dynamic_cast<Logic::NodeMediaAudio*>(media_.get())) return;
    const float width = RectOf(Strip->Owner())->Rect().width;
    // The tile count is rounded down, at least 1, and the tiles are then widened to fill the
    // strip. If PreviewWidth were 60, a strip of 250 would get 4 tiles of 62.5.
    const int count = std::max(1, static_cast<int>(width / PreviewWidth));
    const float w = width / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        RawImage* img = CreateUiObject("Preview", previewGroup_)->AddComponent<RawImage>();
        img->raycastTarget = false;
        img->color = glm::vec4(0.0f);      // shown once its picture is decoded
        img->uvRect = UiRect{0, 1, 1, -1}; // decoded pictures come top row first
        RectTransform* r = RectOf(img->Owner());
        r->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
        r->SetPivot({0.0f, 0.5f});
        r->SetAnchoredPosition({w * static_cast<float>(i), 0.0f});
        r->SetSizeDelta({w, 0.0f});
        previews_.push_back(img);
        // The moment at the middle of the tile: 4 tiles over 10 seconds show 1.25, 3.75, 6.25 and
        // 8.75.
        previewTimes_.push_back(srcDuration_ * (static_cast<float>(i) + 0.5f) / static_cast<float>(count));
        previewPending_.push_back(true);
    }
    // Asks for the pictures at once, so those already available appear without waiting for the
    // next frame.
    Update();
}

void UIMediaReplaceItem::Update() {
    if (!TP || previews_.empty()) return;
    const bool video = !IsImage();
    for (size_t i = 0; i < previews_.size(); ++i) {
        if (!previewPending_[i]) continue;
        auto picture = TP->Thumbnails().Get(pickedPath_, video ? previewTimes_[i] : 0.0f, video);
        // Not there yet: the tile stays pending and is asked for again on the next Update.
        if (!picture) continue;
        // Cleared before the checks below, so a picture that can't be read or uploaded is not
        // tried again each frame.
        previewPending_[i] = false;
        if (picture->Empty()) continue; // unreadable: the strip stays plain
        auto tex = Engine::Texture2D::Create(picture->Width, picture->Height, Engine::TextureFormat::RGBA8);
        if (!tex || !tex->LoadRawData(picture->RGBA.data(), picture->RGBA.size())) continue;
        tex->Apply();
        previews_[i]->texture = std::move(tex);
        previews_[i]->color = glm::vec4(1.0f);
        Canvas::MarkDirty();
    }
}

int UIMediaReplaceItem::ShownPreviews() const {
    int n = 0;
    for (const RawImage* img : previews_)
        if (img->texture) ++n;
    return n;
}

std::size_t UIMediaReplaceItem::PreviewBytes() const {
    std::size_t bytes = 0;
    // Four bytes per pixel, as the tiles are RGBA8: a picture of 160 by 90 counts 57600. The width
    // is widened first, so the product is worked out in size_t.
    for (const RawImage* img : previews_)
        if (img->texture) bytes += static_cast<std::size_t>(img->texture->Width()) * img->texture->Height() * 4;
    return bytes;
}

void UIMediaReplaceItem::SetWindow(const MINI::MediaWindow& w) {
    window_ = w;
    PlaceWindow();
}

void UIMediaReplaceItem::PlaceWindow() {
    const UiRect strip = RectOf(Strip->Owner())->Rect();
    const float l = strip.width * window_.Left, r = strip.width * window_.Right;
    RectTransform* f = RectOf(Frame->Owner());
    f->SetAnchoredPosition({l, 0.0f});
    f->SetSizeDelta({r - l, 0.0f});
    RectOf(DarkenLeft->Owner())->SetSizeDelta({l, 0.0f});
    RectTransform* dr = RectOf(DarkenRight->Owner());
    dr->SetAnchoredPosition({r, 0.0f});
    dr->SetSizeDelta({strip.width - r, 0.0f});
    // A picture has no part to choose: no start time for it.
    TarStartTime->SetText(pickedPath_.empty() || IsImage() ? "" : Util::Time2Strf(FrameLeftTime(), false));
    Canvas::MarkDirty();
}

void UIMediaReplaceItem::RefreshState() {
    const bool picked = !pickedPath_.empty();
    Duration->SetText(picked ? fs::path(pickedPath_).filename().string() + "  " + Util::Duration2Str(srcDuration_)
                             : Util::Duration2Str(tarDuration_) + "(" + Extension::LocString("_tap_repick") + ")");
    Frame->Owner()->SetActive(picked);
    // The shades mark the parts left out, which a picture doesn't have.
    DarkenLeft->Owner()->SetActive(picked && !IsImage());
    DarkenRight->Owner()->SetActive(picked && !IsImage());
    Canvas::MarkDirty();
}

void UIMediaReplaceItem::OnRepick() {
    // A layer that is neither video nor audio asks for a picture.
    const Logic::EMedia kind = dynamic_cast<Logic::NodeMediaVideo*>(media_.get())   ? Logic::EMedia::Video
                               : dynamic_cast<Logic::NodeMediaAudio*>(media_.get()) ? Logic::EMedia::Audio
                                                                                    : Logic::EMedia::Image;
    // The person may close the screen before choosing a file; the handle then yields null and the
    // answer is dropped.
    Engine::Handle<UIMediaReplaceItem> self(this);
    Native::QVUI::PickMedia(
        kind,
        [self](std::vector<std::string> paths) {
            UIMediaReplaceItem* me = self.Get();
            if (!me || paths.empty() || paths.front().empty()) return;
            // Comes before RefreshState, which shows the path and the length set here. The window
            // is worked out anew, since the old one belonged to another file.
            me->ResetMedia(paths.front(), true);
            me->RefreshState();
            if (me->pickedCB_) me->pickedCB_(paths.front());
        },
        false, false);
}

// Without setPath just the timing is fitted and the media stays; with it the picked file also
// replaces the layer's media, together with that of the layers reported as sharing it.
void UIMediaReplaceItem::Apply(bool setPath, bool autoStretch) {
    if (!media_ || !tarTime_) return;
    if (!IsImage()) {
        // Fits from the copies made in Activate, not from the layer's present state, so repeated
        // calls don't add up. The result colours the frame: red when true, the usual white when
        // false.
        shorter_ = MINI::MediaFit::ApplyTimeLine(*tarTime_, tarWpos_, autoStretch, *media_, oriKeyFrames_, true,
                                                 srcDuration_, window_);
        Frame->color = shorter_ ? glm::vec4(1.0f, 0.0f, 0.0f, 0.5f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.35f);
    }
    // A new picture starts uncropped: the crop was chosen for the one it replaces.
    if (auto t = setPath && !dynamic_cast<Logic::NodeMediaAudio*>(media_.get()) ? media_->Transform() : nullptr)
        for (const char* key : {"_more/_crop/_range", "_more/_crop/_offset"})
            if (auto p = t->GetParam(key)) p->Reset();
    // Set after the fit, so that it uses the new start.
    media_->LocalTime = media_->GetTimeLineStart();
    if (!setPath || pickedPath_.empty()) return;
    auto& project = OpenProject::Current();
    auto root = project.Root ? project.Root : project.TempRoot;
    auto setting = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    if (!setting) return;
    // The project keeps a copy of its own; the person's file is left where it is.
    std::error_code ec;
    const fs::path folder = fs::path(setting->ProjectPath()) / Env::LocalMediaFolderName;
    // An error here isn't checked: copy_file sets ec anew, and it fails in turn if the folder is
    // missing.
    fs::create_directories(folder, ec);
    // A fresh id as the file name keeps two picks with the same name apart; the extension is kept.
    const fs::path target = folder / (Logic::NewGuid() + fs::path(pickedPath_).extension().string());
    fs::copy_file(pickedPath_, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        Engine::Log::Error("copy file failed:" + pickedPath_ + "\n" + target.string() + "\n" + ec.message());
        return;
    }
    std::vector<std::shared_ptr<Logic::Node>> group;
    // Looks up the layers by the path in use until now, so oriPath_ must not be updated before
    // this.
    if (TP) group = TP->CheckGetSameMedias(oriPath_, target.string());
    if (!group.empty()) {
        for (const auto& member : group) {
            auto m = std::dynamic_pointer_cast<Logic::NodeMedia>(member);
            // The layer itself was fitted above, from its saved copies.
            if (!m || m == media_) continue;
            // Held by value, so the fit reads the old timing even while the layer's own time line
            // is being changed.
            const Data::DataTimeLine own = *m->TimeLine;
            MINI::MediaFit::ApplyTimeLine(own, m->GetTimeLinePos() + m->GetTimeLineStart(), autoStretch, *m, Copies(*m),
                                          false, srcDuration_, window_);
        }
        Project::FileManager::Main().Replace(group, target.string());
    } else {
        Project::FileManager::Main().Replace(std::static_pointer_cast<Logic::Node>(media_), target.string());
    }
    // The next Apply has to look for shared layers under the path they have now.
    oriPath_ = target.string();
}

// Lets go of the layer and the item data; an Apply after this returns at its first check.
void UIMediaReplaceItem::Dispose() {
    media_.reset();
    data_.reset();
}

void UIMediaReplaceItem::OnPointerClick(PointerEventData& e) {
    // A click that arrives between the start and the end of a drag must not open the picker.
    if (!dragged_ && !e.dragging) OnRepick();
}

void UIMediaReplaceItem::OnBeginDrag(PointerEventData& e) {
    dragged_ = true;
    // Makes a later Activate keep the window instead of working it out from the layer's start.
    if (data_) data_->_picked = true;
    dragStartX_ = e.pressPosition.x; // from the press: the drag threshold is not lost
    // Drag events are measured from this window and not from the last one, so moves don't add up
    // and dragging back returns to where it began.
    dragStart_ = window_;
}

void UIMediaReplaceItem::OnDrag(PointerEventData& e) {
    // A ratio above 1 means the media is shorter than the part to fill, as with 6 seconds over 4,
    // so there is nothing to slide along.
    if (IsImage() || pickedPath_.empty() || tarDuration_ / srcDuration_ > 1.0f) return;
    const UiRect strip = RectOf(Strip->Owner())->WorldRect();
    if (!(strip.width > 0.0f)) return;
    // The way moved becomes a fraction of the strip: 40 pixels on a strip of 400 move the window
    // by 0.1.
    SetWindow(dragStart_.Moved((e.position.x - dragStartX_) / strip.width));
}

void UIMediaReplaceItem::OnEndDrag(PointerEventData&) {
    dragged_ = false;
    if (data_) {
        // Stored before the callback runs, so the callback finds the new window in the data.
        data_->_frame = window_;
        data_->_hasFrame = true;
    }
    if (modifiedCB_) modifiedCB_();
}

} // namespace Quorvel::UI
