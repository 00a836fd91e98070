/*
 * Holds the masks of one segmented layer and binds the right one for drawing. Points given to
 * Annotate go to the shared segmenter, whose preview is shown while State is Annotated or
 * Analyzing. During propagation, ProcessFrame appends each finished mask to the cache file and
 * keeps a record pairing its media time with its index there. In the other states SetMaskShader
 * looks up the record for the current frame and reads that mask back. The two install functions
 * connect the prop to the media-source pass and to the project's file list.
 */
#include "props/shapes/DataAISAM2.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/Guid.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/ParamTable.h"
#include "model/playback/FetchManager.h"
#include "project/MediaRegistry.h"
#include "render/RenderCommand.h"
#include "render/passes/RCTexSource/RCTexSource.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataMaskFile, "Quorvel.Data.DataMaskFile", Engine::Serial::Object) {
    b.Field("Time", &DataMaskFile::Time);
    b.Field("FileIndex", &DataMaskFile::FileIndex);
}
// The open cache and the mask texture are left out: both are rebuilt on demand, the cache from
// MaskFileName.
QV_SERIAL_REGISTER(DataAISAM2, "Quorvel.Data.DataAISAM2", NData) {
    b.Field("State", &DataAISAM2::State);
    b.Field("MaskDatas", &DataAISAM2::MaskDatas);
    b.Field("MaskFileName", &DataAISAM2::MaskFileName);
}

namespace {
constexpr float kSameMask = 0.008333334f; // 1/120 s
// One side length serves the cache file, the mask texture and the blur, so a stored mask fits the
// texture it is read into.
constexpr int kMaskSize = SAM2::INPUT_SIZE;
} // namespace

DataAISAM2::DataAISAM2(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Float("_feather", 0.1f, 0.0f, 1.0f).AboveZero().Influence();
    t.Float("_dilate", 0.3f, 0.0f, 1.0f).Clamp().Influence();
    t.Switch("_invert").Influence();
    auto debug = t.List("_debug_view");
    // The position in this list is the number sent to the shader as "_sam2_color_channel", so
    // reordering the choices changes what saved projects show.
    debug.Choice("_fill_color", 0, {"_Red", "_Green", "_Blue", "_None"}).Influence();
    debug.Float("_outline", 0.2f, 0.0f, 1.0f).AboveZero().Influence();
    debug.Color("_outline_color", 1.0f, 1.0f, 1.0f, 1.0f).Influence();
}

// The segmenter is handed this object's raw pointer when an analysis starts, so it has to drop it
// before the memory goes.
DataAISAM2::~DataAISAM2() {
    if (auto* engine = SAM2::Instance()) engine->Forget(this);
}

Logic::Node* DataAISAM2::SegmentedNode() const { return Layer(); }

bool DataAISAM2::IsImageLayer() const { return dynamic_cast<Logic::NodeMediaImage*>(SegmentedNode()) != nullptr; }

// Null for image layers, which is how the other methods tell that there is no media time to look
// up. The layer keeps ownership.
Native::QVAssetVideo* DataAISAM2::Video() const {
    auto* v = dynamic_cast<Logic::NodeMediaVideo*>(SegmentedNode());
    return v ? v->AssetVideo.get() : nullptr;
}

// Opens the cache on first use and keeps it until Dispose. A new prop gets its name here: a GUID
// without its dashes, 32 hexadecimal digits. The name is saved with the project, so a later
// session finds the same file.
SAM2MaskFileProxy* DataAISAM2::FileProxy() {
    if (!fileProxy_) {
        // A name from a shared project file is used only in its one safe form.
        if (!SAM2MaskFileProxy::IsValidFileName(MaskFileName)) {
            std::string guid = Logic::NewGuid();
            guid.erase(std::remove(guid.begin(), guid.end(), '-'), guid.end());
            MaskFileName = guid;
        }
        SAM2MaskFileProxy::GetInstance(MaskFileName, kMaskSize, fileProxy_);
    }
    return fileProxy_.get();
}

std::shared_ptr<Engine::Texture2D> DataAISAM2::MaskTex() {
    if (!maskTex_) maskTex_ = Engine::Texture2D::Create(kMaskSize, kMaskSize, Engine::TextureFormat::R8);
    return maskTex_;
}

// For a video without a quarter turn, the result wraps the decoder's own pixels without copying
// them, so use it before the video moves on or clone it. Turned frames and images come back in
// memory of their own.
cv::Mat DataAISAM2::CurrentFrame(bool& rotated) const {
    rotated = false;
    if (auto* video = Video()) {
        const std::uint8_t* pixels = video->dataPtr();
        if (!pixels || video->Width <= 0 || video->Height <= 0) return {};
        const cv::Mat rgb(video->Height, video->Width, CV_8UC3, const_cast<std::uint8_t*>(pixels));
        if (video->Rotation == 90 || video->Rotation == 270) {
            cv::Mat upright;
            cv::rotate(rgb, upright, video->Rotation == 90 ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE);
            rotated = true;
            return upright;
        }
        return rgb;
    }
    auto* image = dynamic_cast<Logic::NodeMediaImage*>(SegmentedNode());
    auto asset = image ? image->AssetImage : nullptr;
    auto tex = asset ? asset->GetRawTexture() : nullptr;
    // Four bytes a pixel are required because the raw data is read as RGBA just below; a texture
    // with no pixels in memory, or in another format, gives an empty frame.
    if (!tex || tex->RawSize() != static_cast<size_t>(tex->Width()) * tex->Height() * 4) return {};
    const cv::Mat rgba(tex->Height(), tex->Width(), CV_8UC4, tex->RawData().data());
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    return rgb;
}

void DataAISAM2::Annotate(const std::vector<glm::vec2>& positive, const std::vector<glm::vec2>& negative) {
    if (auto fm = OpenProject::Current().FetchMgr) fm->Clear();
    State = EState::Annotated;
    auto* video = Video();
    // Passes on the index of a mask already stored for this frame, or -1 when there is none or the
    // layer is an image.
    const int maskId = video ? GetMaskAtTime(static_cast<float>(video->CurFrameTime())) : -1;
    bool rotated = false;
    const cv::Mat frame = CurrentFrame(rotated);
    if (frame.empty()) return;
    if (auto* engine = SAM2::Instance()) {
        // Tracker data from earlier points is reset before the new ones are given, so this order
        // matters.
        engine->ResetTrackerData(this);
        engine->AnnotateFrame(SegmentedNode(), frame, positive, negative, maskId);
    }
    if (auto* layer = SegmentedNode()) layer->Draw(-1, true);
}

// The window scales with the frame rate: at 25 fps it is 0.008 s against a spacing of 0.04 s, so
// rounding in the time is absorbed and a neighbouring frame cannot match. Without a usable rate,
// 30 fps is assumed.
int DataAISAM2::GetMaskAtTime(float time) const {
    auto* video = Video();
    const float fps = video && video->FPS > 0.0f ? video->FPS : 30.0f;
    for (const auto& m : MaskDatas)
        if (m && std::fabs(m->Time - time) < 0.2f / fps) return m->FileIndex;
    return -1;
}

// With a mask at 1.000 s, a record at 1.005 s takes its place, while one at 1.017 s, the next
// frame at 60 fps, is added. `record` must not be null.
void DataAISAM2::CheckAddMask(std::shared_ptr<DataMaskFile> record) {
    for (auto& m : MaskDatas)
        if (m && std::fabs(m->Time - record->Time) < kSameMask) {
            m = std::move(record);
            return;
        }
    MaskDatas.push_back(std::move(record));
    // Null entries count as time 0 so that the comparison never dereferences them.
    std::stable_sort(MaskDatas.begin(), MaskDatas.end(),
                     [](const auto& a, const auto& b) { return (a ? a->Time : 0.0f) < (b ? b->Time : 0.0f); });
}

// Writes the mask first and records it only on success, so a failed write leaves no record
// pointing at a missing mask.
void DataAISAM2::StoreMask(float time, const std::vector<std::uint8_t>& mask) {
    auto* proxy = FileProxy();
    if (!proxy || !proxy->SuccessCreated()) return; // the cache logged why; the record is dropped
    const int count = proxy->Write(mask);
    if (count <= 0) return;
    auto record = std::make_shared<DataMaskFile>(time);
    // Write's result is used as the number of masks now in the file: 1 after the first write,
    // which makes its index 0.
    record->FileIndex = count - 1;
    CheckAddMask(std::move(record));
}

void DataAISAM2::ProcessFrame(const cv::Mat& rgb) {
    auto* engine = SAM2::Instance();
    if (!engine) return;
    // Shares the caller's pixels, so a frame that needs no turning is not copied.
    cv::Mat frame = rgb;
    auto* video = Video();
    if (video && (video->Rotation == 90 || video->Rotation == 270))
        cv::rotate(rgb, frame, video->Rotation == 90 ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE);
    float time = 0.0f;
    // The segmenter fills in `time`, the key the mask is stored under; when it returns false,
    // nothing is stored for this frame.
    if (!engine->ProcessFrame(frame, time)) return;
    StoreMask(time, engine->PreviewMaskBytes());
}

// An image has no timeline, so its mask is kept at time 0. Saving again replaces the earlier
// record, since both times are equal.
void DataAISAM2::SaveImageMask() {
    State = EState::Saved;
    if (auto* engine = SAM2::Instance()) StoreMask(0.0f, engine->PreviewMaskBytes());
}

bool DataAISAM2::StartAnalyze() {
    auto* engine = SAM2::Instance();
    if (!engine || !Video()) return false;
    // Remembered so that a start that fails leaves the prop as it was, for example still Annotated
    // with its preview showing.
    const EState before = State;
    State = EState::Analyzing;
    engine->StartAnalyze(this);
    if (engine->IsTracking()) return true;
    State = before;
    return false;
}

void DataAISAM2::StopAnalyze() {
    State = EState::AnalyzeFinished;
    if (auto* engine = SAM2::Instance()) engine->Stop();
}

// Drops the records only; MaskFileName and the open cache stay, so later masks go to the same
// file.
void DataAISAM2::ClearData() {
    State = EState::None;
    MaskDatas.clear();
}

void DataAISAM2::ClearHandlers() { State = EState::None; }

// Can be called while the prop lives on: FileProxy and MaskTex create both again when next asked.
void DataAISAM2::Dispose() {
    maskTex_.reset();
    fileProxy_.reset();
}

std::function<void(DataAISAM2&)> DataAISAM2::DropToolPoints;

void DataAISAM2::DropPoints() {
    if (DropToolPoints) DropToolPoints(*this);
}

// A saved mask outlives a change of frame; any other state belongs to the frame just left. The
// state is cleared before the tracking check because StopAnalyze then sets AnalyzeFinished, which
// has to be the final value.
void DataAISAM2::OnFetched(float) {
    if (State == EState::Saved) return;
    DropPoints();
    State = EState::None;
    if (auto* engine = SAM2::Instance(); engine && engine->IsTracking()) StopAnalyze();
}

void DataAISAM2::OnAddedOrRemoved(bool added) {
    if (added) {
        SAM2::CheckInit();
        return;
    }
    Dispose();
    DropPoints();
    if (auto* engine = SAM2::Instance()) {
        engine->Stop();
        engine->Forget(this);
    }
}

// Picks the live preview or a stored mask, blurs it by the feather amount and sets the globals.
// With no mask for the frame it sets "_sam2_state" to 0 and returns "", leaving the other mask
// globals untouched, so the shader has to test the state first.
std::string DataAISAM2::SetMaskShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer& cmd) {
    std::shared_ptr<Engine::Texture> mask;
    auto* engine = SAM2::Instance();
    if ((State == EState::Annotated || State == EState::Analyzing) && engine && !engine->PreviewMaskBytes().empty()) {
        cmd.SetGlobalInt("_sam2_state", 1);
        mask = engine->PreviewMask();
    } else {
        int index = -1;
        // An image uses its first record whatever the time; a video needs one close to the current
        // frame.
        if (IsImageLayer()) index = !MaskDatas.empty() && MaskDatas.front() ? MaskDatas.front()->FileIndex : -1;
        else if (auto* video = Video()) index = GetMaskAtTime(static_cast<float>(video->CurFrameTime()));
        // The cache is opened only once a record is found, so drawing a layer without masks does
        // not give it a file name.
        auto* proxy = index >= 0 ? FileProxy() : nullptr;
        if (!proxy || !proxy->SuccessCreated() || !proxy->Read(index, *MaskTex())) {
            cmd.SetGlobalInt("_sam2_state", 0);
            return {};
        }
        cmd.SetGlobalInt("_sam2_state", State == EState::Saved ? 2 : 1);
        mask = MaskTex();
    }
    auto feather = Get<PFloat>("_feather");
    const std::string blurred = Renderer::RenderCommand::DoGaussianBlur(mask, kMaskSize, kMaskSize,
                                                                        feather ? feather->Eval() : 0.0f, "_bluredTex");
    auto dilate = Get<PFloat>("_dilate");
    auto fill = Get<PEnum>("_debug_view/_fill_color");
    auto outline = Get<PFloat>("_debug_view/_outline");
    auto outlineColor = Get<PColor>("_debug_view/_outline_color");
    auto invert = Get<PBool>("_invert");
    cmd.SetGlobalTexture("_sam2_mask", blurred);
    // The square root spreads out the low end of the slider: 0.04 becomes 0.2 and the default 0.3
    // about 0.55. Negative values are raised to 0 first, as their root would be NaN.
    cmd.SetGlobalFloat("_sam2_dilate", std::sqrt(std::max(0.0f, dilate ? dilate->Eval() : 0.0f)));
    cmd.SetGlobalInt("_sam2_color_channel", fill ? Engine::SaturateToInt(std::trunc(fill->Eval())) : 0);
    const Color oc = outlineColor ? outlineColor->EvalColor() : Color(1, 1, 1, 1);
    cmd.SetGlobalColor("_sam2_outline_color", glm::vec4(oc.r, oc.g, oc.b, oc.a));
    cmd.SetGlobalFloat("_sam2_outline", outline ? outline->Eval() * 0.5f : 0.0f);
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    cmd.SetGlobalVector("_sam2_resolution", glm::vec4(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f));
    // Sent as 1 or -1, not as 1 or 0.
    cmd.SetGlobalInt("_sam2_invert", invert && invert->Boolean() ? 1 : -1);
    return blurred;
}

void InstallSam2MaskBinder() {
    Renderer::RCTexSource::SetSam2MaskBinder(
        [](Logic::Node& node, const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
            auto prop = node.GetProp<DataAISAM2>();
            if (!prop || prop->Hided) return std::string();
            // Set even when the current frame turns out to have no mask; "_sam2_state" 0 then
            // tells the shader so. A hidden prop returns earlier and sets nothing.
            cmd.SetGlobalInt("_has_sam2_mask", 1);
            return prop->SetMaskShader(source, cmd);
        });
}

void InstallSam2MaskFiles() {
    static bool installed = false; // the registry keeps every collector it is given
    if (installed) return;
    installed = true;
    Project::MediaRegistry::AddCollector(
        Logic::NodeMedia::StaticType().Name(),
        [](const std::shared_ptr<Logic::Node>& node, std::vector<Project::MediaRef>& out) {
            for (const auto& p : node->GetPropList()) {
                auto sam = std::dynamic_pointer_cast<DataAISAM2>(p);
                // A prop that has not opened its cache yet has no valid name and so no file to
                // list.
                if (!sam || !SAM2MaskFileProxy::IsValidFileName(sam->MaskFileName)) continue;
                Project::MediaRef ref;
                ref.kind = Project::MediaRef::Kind::Mask;
                ref.node = node;
                // Held weakly, so the list of files does not keep a deleted prop alive.
                std::weak_ptr<DataAISAM2> weak = sam;
                // The path is worked out at each call, so it follows a change of folder or name;
                // it is empty once the prop is gone.
                ref.getPath = [weak] {
                    auto prop = weak.lock();
                    const std::string folder = SAM2MaskFileProxy::Folder();
                    if (!prop || folder.empty() || !SAM2MaskFileProxy::IsValidFileName(prop->MaskFileName))
                        return std::string();
                    return (std::filesystem::path(folder) / prop->MaskFileName).string();
                };
                ref.load = [] { return true; }; // opened on first use
                out.push_back(std::move(ref));
            }
        });
}

} // namespace Quorvel::Data
