/*
 * Turns clicked points on a video frame into an object mask and carries that mask through the
 * following frames. An annotation encodes the frame, decodes a first mask from the points, stores
 * it as the single remembered frame and decodes again conditioned on that memory. Propagation is a
 * two-state loop: one state asks the decoder for a frame and waits for it, the other hands the
 * frame to the client, which calls back into ProcessFrame. The annotation's features, mask and
 * points outlive the call because a later run starts from them.
 */
#include "vision/segment/SAM2.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "model/nodes/DataTransform.h"
#include "model/playback/Playback.h"
#include "render/RenderManager.h"
#include "vision/infer/ModelDownload.h"
#include "vision/preview/FramePreview.h"

#include <filesystem>

namespace Quorvel::Data {

namespace fs = std::filesystem;
namespace T = SAM2Tensors;

namespace {

// Holds a plain pointer that owns nothing: the component belongs to its scene object, so whatever
// destroys that object must clear this slot as well.
SAM2*& InstanceSlot() {
    static SAM2* instance = nullptr;
    return instance;
}

std::string& ErrorSlot() {
    static std::string error;
    return error;
}

// With an input side of 512 this is 128, and the feature side below is 32, whose square is the
// 1024 of PIXNUM.
constexpr int kLowRes = SAM2::INPUT_SIZE / 4; // side of the decoder's mask logits and mask prompt
constexpr int kSide = SAM2::INPUT_SIZE / 16;  // side of the feature maps

// Positive points come first with label 1, then negative ones with label 0. A positive point at
// (0.5, 0.25) becomes (256, 128). With no points at all the tensor keeps one entry at (0, 0)
// labelled -1, so the network still gets a non-empty input.
cv::Mat PointTensor(const std::vector<glm::vec2>& positive, const std::vector<glm::vec2>& negative, cv::Mat& labels) {
    const int n = static_cast<int>(positive.size() + negative.size());
    cv::Mat coords = T::Zeros({1, std::max(n, 1), 2});
    const int labelShape[] = {1, std::max(n, 1)};
    labels = cv::Mat(2, labelShape, CV_32S, cv::Scalar(-1));
    float* c = coords.ptr<float>();
    int* l = labels.ptr<int>();
    int i = 0;
    for (const auto* list : {&positive, &negative})
        for (const auto& p : *list) {
            c[2 * i] = p.x * SAM2::INPUT_SIZE;
            c[2 * i + 1] = p.y * SAM2::INPUT_SIZE;
            l[i] = list == &positive ? 1 : 0;
            ++i;
        }
    return coords;
}

} // namespace

std::string SAM2::ModelPath(const std::string& baseName) {
    return (fs::path(Env::AppAssetsDir()) / FolderName / (baseName + InferenceRuntime::Main().ModelExtension()))
        .string();
}

// The error_code overloads make an unreadable folder or file count as absent instead of throwing.
bool SAM2::IsAppAssetsDownloaded() {
    std::error_code ec;
    if (!fs::is_directory(fs::path(Env::AppAssetsDir()) / FolderName, ec)) return false;
    for (const char* name : ModelNames)
        if (!fs::is_regular_file(ModelPath(name), ec)) return false;
    return true;
}

const std::string& SAM2::LastError() { return ErrorSlot(); }

SAM2* SAM2::Instance() { return InstanceSlot(); }

// True once a memory exists, which is what ConditionedFeatures needs; without it a propagated
// frame fails.
bool SAM2::Annotated() { return Instance() && Instance()->memory_.has_value(); }

SAM2* SAM2::CheckInit() {
    if (auto* s = Instance()) return s;
    if (!IsAppAssetsDownloaded()) {
        ErrorSlot() = "the segmentation models are not installed in " +
                      (fs::path(Env::AppAssetsDir()) / FolderName).string();
        Engine::Log::Warning(ErrorSlot());
        ModelDownloadServices::Get().Open("_sam2", [] { CheckInit(); });
        return nullptr;
    }
    auto* object = Engine::SceneObject::Create("AI_SAM2");
    auto* s = object->AddComponent<SAM2>();
    // Published before Init runs, so the failure branch below has to clear the slot before it
    // destroys the object, or Instance() would return a dangling pointer.
    InstanceSlot() = s;
    if (!s->Init()) {
        // A model that does not load (a truncated download, an operator the runtime lacks) is
        // reported, never thrown; the caller goes on without a segmenter.
        InstanceSlot() = nullptr;
        Engine::SceneObject::DestroyImmediate(object);
        ModelDownloadServices::Get().Open("_sam2", [] { CheckInit(); }); // the files again
        return nullptr;
    }
    return s;
}

// The networks are released by the explicit OnDestroy call before the scene object goes; a
// repeated OnDestroy then returns at its first test.
void SAM2::Destroy() {
    auto* s = Instance();
    if (!s) return;
    InstanceSlot() = nullptr;
    s->OnDestroy();
    if (auto* owner = s->Owner()) Engine::SceneObject::DestroyImmediate(owner);
}

void SAM2::OnDestroy() {
    if (!imageEncoder_ && !previewMask_) return; // already released
    Engine::Log::Info("destroy sam2...");
    previewMask_.reset();
    ReleasePreview();
    imageEncoder_.reset();
    promptEncoder_.reset();
    maskDecoder_.reset();
    memoryEncoder_.reset();
    memoryAttention_.reset();
    memory_.reset();
    state_.Reset("_None");
    if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

// Returns false so that a failing step can report and leave in one statement. The text stays in
// LastError() until the next failure replaces it; a later success does not clear it.
bool SAM2::Fail(const std::string& what) {
    ErrorSlot() = what;
    Engine::Log::Error(what);
    return false;
}

bool SAM2::Init() {
    Engine::Log::Info("init sam2...");
    // The order must match the first five entries of ModelNames, since both are walked with one
    // index. The sixth file is required on disk but not loaded here.
    std::unique_ptr<InferenceModel>* slots[] = {&imageEncoder_, &promptEncoder_, &maskDecoder_, &memoryEncoder_,
                                                &memoryAttention_};
    for (int i = 0; i < 5; ++i) {
        std::string error;
        *slots[i] = InferenceRuntime::Main().Load(ModelPath(ModelNames[i]), error);
        if (!*slots[i]) return Fail("segmentation: " + error);
    }
    inputImage_ = T::Zeros({1, 3, INPUT_SIZE, INPUT_SIZE});
    placeholderCoords_ = PointTensor({}, {}, placeholderLabels_);
    // Both pairs share their buffers here. AnnotateFrame later assigns fresh matrices instead of
    // writing into these, so the placeholders keep their -1 label for propagated frames.
    inputPointCoords_ = placeholderCoords_;
    inputPointLabels_ = placeholderLabels_;
    inputMask_ = T::Zeros({1, kLowRes, kLowRes});
    const int one[] = {1};
    inputMaskEnabled_ = cv::Mat(1, one, CV_32S, cv::Scalar(0));
    emptyObj_ = T::Zeros({4, 1, 64});
    // The state names are also the values the state functions return and IsTracking compares, so
    // they must be changed together.
    state_.RegisterState("_None", [](StateProcess&) { return std::string("_None"); });
    state_.RegisterState("_Fetch", [this](StateProcess&) { return FetchState(); });
    state_.RegisterState("_Track", [this](StateProcess&) { return TrackState(); });
    state_.Reset("_None");

    // Warm-up: every network once on a blank frame, so the user's first click pays no first-use cost.
    cv::Mat blank(INPUT_SIZE, INPUT_SIZE, CV_8UC3, cv::Scalar(0, 0, 0));
    Encoded enc;
    std::vector<cv::Mat> prompt;
    cv::Mat masks, pixFeat;
    if (!Encode(blank, enc) || !Prompt(placeholderCoords_, placeholderLabels_, prompt)) return false;
    const cv::Mat noisy = T::FeatureNoise(enc.Fpn2, rng_);
    if (!Decode(noisy, prompt, enc, masks)) return false;
    auto post = T::PostProcess(masks, INPUT_SIZE);
    // The order matters in the warm-up too: ConditionedFeatures fails unless EncodeMemory has
    // stored a frame first.
    if (!EncodeMemory(noisy, post.Binary, true) || !ConditionedFeatures(enc, pixFeat) ||
        !Decode(pixFeat, prompt, enc, masks))
        return false;
    // Drops the blank frame's memory; otherwise Annotated() would be true before the user has
    // clicked.
    ClearMemoryBank();
    return true;
}

bool SAM2::Encode(const cv::Mat& rgb, Encoded& out) {
    T::Preprocess(rgb, INPUT_SIZE, inputImage_);
    std::vector<cv::Mat> o;
    if (!imageEncoder_->Run({inputImage_}, {"backbone_fpn_0", "backbone_fpn_1", "backbone_fpn_2", "vision_pos_enc_2"},
                            o))
        return Fail("segmentation: " + imageEncoder_->Error());
    // Filled by position, so the output names requested above must stay in the order of the fields
    // of Encoded.
    out = {o[0], o[1], o[2], o[3]};
    return true;
}

// Decode reads the three outputs as prompt[0] to prompt[2], so their order here is part of its
// contract. The mask prompt is sent along as zeros with its enable flag at 0.
bool SAM2::Prompt(const cv::Mat& coords, const cv::Mat& labels, std::vector<cv::Mat>& out) {
    if (!promptEncoder_->Run({coords, labels, inputMask_, inputMaskEnabled_},
                             {"dense_pe", "sparse_embeddings", "dense_embeddings"}, out))
        return Fail("segmentation: " + promptEncoder_->Error());
    return true;
}

bool SAM2::Decode(const cv::Mat& embedding, const std::vector<cv::Mat>& prompt, const Encoded& enc, cv::Mat& masks) {
    std::vector<cv::Mat> o;
    if (!maskDecoder_->Run({embedding, prompt[0], prompt[1], prompt[2], enc.Fpn0, enc.Fpn1}, {"masks"}, o))
        return Fail("segmentation: " + maskDecoder_->Error());
    masks = o[0];
    // The shape is checked here so that callers can hand the masks on to PostProcess without
    // testing them.
    if (masks.dims != 4 || masks.size[1] < 1) return Fail("segmentation: the mask decoder gave no 1 x 4 x h x w masks");
    return true;
}

bool SAM2::EncodeMemory(const cv::Mat& features, const cv::Mat& maskForMemory, bool isCond) {
    // Success without a change: the memory stays as it was, and a caller that goes on to
    // ConditionedFeatures uses the earlier frame.
    if (!isCond) return true; // frames that are not conditioning frames add no memory
    std::vector<cv::Mat> o;
    if (!memoryEncoder_->Run({features, maskForMemory}, {"vision_features", "vision_pos_enc"}, o))
        return Fail("segmentation: " + memoryEncoder_->Error());
    FrameMemory m;
    m.IsCondFrame = true;
    // The clones give the memory its own buffers, independent of the network's outputs. Assigning
    // them replaces the previous frame, so memory does not grow with the number of annotations.
    m.Feature = T::Reshape(o[0], {1, 64, PIXNUM}).clone();
    m.PosEnc = T::Reshape(o[1], {1, 64, PIXNUM}).clone();
    memory_ = std::move(m);
    return true;
}

// Mixes the current frame's features with the remembered ones. The 32 x 32 map is flattened to
// 1024 positions of 256 values for the attention network, and its result is turned back into a map
// that Decode accepts in place of the noisy features.
bool SAM2::ConditionedFeatures(const Encoded& enc, cv::Mat& pixFeat) {
    if (!memory_) return Fail("segmentation: no remembered frame");
    const cv::Mat mem = T::Transpose(memory_->Feature), memPos = T::Transpose(memory_->PosEnc);
    const cv::Mat cur = T::Transpose(T::Reshape(enc.Fpn2, {1, 256, PIXNUM}));
    const cv::Mat curPos = T::Transpose(T::Reshape(enc.PosEnc2, {1, 256, PIXNUM}));
    std::vector<cv::Mat> o;
    if (!memoryAttention_->Run({cur, mem, emptyObj_, curPos, memPos, emptyObj_}, {"pix_feat"}, o))
        return Fail("segmentation: " + memoryAttention_->Error());
    pixFeat = T::TransposeInverse(T::Reshape(o[0], {PIXNUM, 1, 256}), kSide);
    return true;
}

void SAM2::SetPreview(const cv::Mat& logits) {
    // Only the bytes change here; the texture is uploaded when PreviewMask is next asked for, so
    // masks nobody displays cost no upload.
    previewBytes_ = T::MaskBytes(logits);
    previewDirty_ = true;
}

std::shared_ptr<Engine::Texture2D> SAM2::PreviewMask() {
    if (!previewMask_) {
        previewMask_ = Engine::Texture2D::Create(INPUT_SIZE, INPUT_SIZE, Engine::TextureFormat::R8);
        previewDirty_ = true;
    }
    // Before the first mask the byte buffer is empty, so the size test skips the upload and leaves
    // the dirty flag set for later.
    if (previewDirty_ && previewBytes_.size() == previewMask_->RawSize()) {
        previewMask_->LoadRawData(previewBytes_.data(), previewBytes_.size());
        previewMask_->Apply();
        previewDirty_ = false;
    }
    return previewMask_;
}

void SAM2::ClearMemoryBank() {
    memory_.reset();
    // A zero count also makes the next annotation store its memory whatever its maskId.
    frame_ = 0;
}

bool SAM2::AnnotateFrame(const Logic::Node* node, const cv::Mat& rgb, const std::vector<glm::vec2>& positive,
                         const std::vector<glm::vec2>& negative, int maskId) {
    // Memory of one layer must not steer the mask of another. The node pointer is kept for this
    // comparison alone and is not dereferenced.
    if (node != lastNode_) ClearMemoryBank();
    lastNode_ = node;
    Encoded enc;
    if (!Encode(rgb, enc)) return false;
    inputPointCoords_ = PointTensor(positive, negative, inputPointLabels_);
    std::vector<cv::Mat> prompt;
    if (!Prompt(inputPointCoords_, inputPointLabels_, prompt)) return false;
    // Kept together with the binary mask below, because StartAnalyze encodes the pair again.
    lastNoisy_ = T::FeatureNoise(enc.Fpn2, rng_);
    cv::Mat masks, pixFeat;
    if (!Decode(lastNoisy_, prompt, enc, masks)) return false;
    lastBinary_ = T::PostProcess(masks, INPUT_SIZE).Binary;
    // A frame that already has a stored mask, say maskId 5, annotated after 12 propagated frames
    // keeps the earlier memory, and the second decode is conditioned on that. With no stored mask,
    // or before any propagation, this frame becomes the memory.
    if (!EncodeMemory(lastNoisy_, lastBinary_, maskId < 0 || frame_ == 0)) return false;
    if (!ConditionedFeatures(enc, pixFeat) || !Decode(pixFeat, prompt, enc, masks)) return false;
    SetPreview(T::PostProcess(masks, INPUT_SIZE).Logits);
    return true;
}

void SAM2::ResetTrackerData(ISAM2Client* client) {
    data_ = client;
    // Stays null for a layer that is not a video, and the methods that use the video test for
    // that.
    video_ = client ? dynamic_cast<Logic::NodeMediaVideo*>(client->SegmentedNode()) : nullptr;
    if (!preview_) {
        int w = 0, h = 0;
        ProjectConfig::Instance().GetRes(w, h, false);
        preview_ = Renderer::RenderManager::CreateRT(w, h);
        if (preview_) preview_->SetName("segmentation preview");
    }
}

void SAM2::RenderToViewport() {
    using Renderer::RenderManager;
    auto* asset = video_ ? video_->AssetVideo.get() : nullptr;
    if (!preview_ || !asset || !data_) return;
    asset->RefreshNativeTex(curTime_);
    auto frame = asset->GetRawTexture();
    if (!frame) return;
    RenderManager::BeginRender();
    // The command buffer may be null; the drawing is then skipped, but EndRender below still pairs
    // with BeginRender.
    auto cmd = RenderManager::SharedCommandBuffer;
    if (cmd) {
        if (auto& setView = Logic::PlaybackServices::Get().SetView) setView(preview_);
        auto transform = video_->Transform();
        const int w = preview_->Width(), h = preview_->Height();
        RenderManager::GetTempRT("Temp", w, h, Engine::FilterMode::Bilinear);
        RenderManager::GetTempRT("Temp2", w, h, Engine::FilterMode::Bilinear);
        cmd->SetGlobalInt("_has_sam2_mask", 1);
        // The client may return the name of a temporary target that the source pass samples, so it
        // is released only after DrawSource has been recorded.
        const std::string blurred = data_->SetMaskShader(frame, *cmd);
        Logic::FramePreview::DrawSource(*cmd, frame, asset->Rotation, Logic::FramePreview::NormalizedSize(*video_),
                                        transform.get(), "Temp");
        if (!blurred.empty()) RenderManager::ReleaseTempRT(blurred);
        // Must come after DrawSource, which writes _viewport_ratio as well, and directly before
        // the transform blit that reads these globals.
        Logic::FramePreview::SetPlacement(*cmd, transform.get(), curTime_);
        cmd->Blit("Temp", "Temp2", RenderManager::GetMat("transform2d"));
        Logic::FramePreview::BlendToOutput(*cmd, "Temp2", preview_);
        RenderManager::ReleaseTempRT("Temp");
        RenderManager::ReleaseTempRT("Temp2");
    }
    RenderManager::EndRender();
}

void SAM2::StartAnalyze(ISAM2Client* client) {
    ResetTrackerData(client);
    if (!video_ || !video_->AssetVideo) return;
    // Zero makes the first fetch seek to the start time instead of stepping on, and makes
    // ProcessFrame use the user's points for that frame.
    frame_ = 0;
    startTime_ = curTime_ = static_cast<float>(std::max(0.0, video_->AssetVideo->CurFrameTime()));
    // AnnotateFrame may have kept an older memory, so the last annotation is encoded again as the
    // conditioning frame before the run begins.
    if (!lastNoisy_.empty() && !lastBinary_.empty()) EncodeMemory(lastNoisy_, lastBinary_, true);
    state_.Reset("_Fetch");
}

// Runs inside TrackState, through the client. It relies on curTime_ being updated before the
// client is called and on frame_ being raised only afterwards. The time is written even when a
// network fails.
bool SAM2::ProcessFrame(const cv::Mat& rgb, float& time) {
    time = curTime_;
    Encoded enc;
    cv::Mat pixFeat, masks;
    std::vector<cv::Mat> prompt;
    if (!Encode(rgb, enc) || !ConditionedFeatures(enc, pixFeat)) return false;
    // The start frame is the annotated one and keeps the user's points; later frames follow the
    // remembered frame alone.
    if (!(frame_ == 0 ? Prompt(inputPointCoords_, inputPointLabels_, prompt)
                      : Prompt(placeholderCoords_, placeholderLabels_, prompt)))
        return false;
    if (!Decode(pixFeat, prompt, enc, masks)) return false;
    SetPreview(T::PostProcess(masks, INPUT_SIZE).Logits);
    return true;
}

bool SAM2::IsTracking() const { return state_.CurrentState() == "_Fetch" || state_.CurrentState() == "_Track"; }

float SAM2::Progress() const {
    const float end = video_ && video_->AssetVideo ? video_->AssetVideo->Duration : 0.0f;
    // A run started at 2 s in a 10 s video gives (4 - 2) / (10 - 2) = 0.25 at 4 s. Without a
    // video, or with a start at the end, it gives 0.
    return end > startTime_ ? (curTime_ - startTime_) / (end - startTime_) : 0.0f;
}

std::string SAM2::FetchState() {
    auto* asset = video_ ? video_->AssetVideo.get() : nullptr;
    if (!asset) {
        Stop();
        return "_None";
    }
    if (state_.OnStep(0)) {
        if (curTime_ < 0.0f || curTime_ >= asset->Duration) {
            Engine::Log::Info("tracking finished due to meet time end");
            Stop();
            return "_None";
        }
        // Read before the request, so that a changed serial afterwards proves a new frame arrived
        // and the old pixels are not segmented twice.
        fetchSerial_ = asset->FrameSerial();
        if (frame_ == 0) asset->SeekTo(curTime_, false);
        else asset->NextFrame(-1);
    }
    // Staying in this state lets the engine go on between updates while the decoder works.
    if (asset->IsLoading()) return "_Fetch";
    if (asset->FrameSerial() != fetchSerial_ && asset->dataPtr()) return "_Track";
    Stop(); // the decoder gave no frame: the end of the file
    return "_None";
}

std::string SAM2::TrackState() {
    auto* asset = video_ ? video_->AssetVideo.get() : nullptr;
    const std::uint8_t* pixels = asset ? asset->dataPtr() : nullptr;
    if (!pixels || !data_) {
        Stop();
        return "_None";
    }
    // Takes the time the decoder reports for the frame, not the one asked for; ProcessFrame passes
    // it to the client as the mask's time.
    curTime_ = static_cast<float>(asset->CurFrameTime());
    // Wraps the decoder's buffer without copying. The const_cast is there because Mat takes a
    // mutable pointer, so a client must not write to the image, and must copy it to keep it.
    const cv::Mat rgb(asset->Height, asset->Width, CV_8UC3, const_cast<std::uint8_t*>(pixels));
    data_->ProcessFrame(rgb);
    ++frame_;
    RenderToViewport();
    RefreshViewer();
    return "_Fetch";
}

// Ends a run and leaves the layer at the last propagated time. The client and video pointers stay
// set, so Progress still answers afterwards.
void SAM2::Stop() {
    state_.Reset("_None");
    if (video_) {
        video_->LocalTime = curTime_;
        video_->CCurTime = curTime_;
        auto& project = OpenProject::Current();
        Logic::Playback::ClearFrameCache();
        const Logic::Node* selected = project.Context ? project.Context->Node.get() : nullptr;
        // The indicator takes a fraction of the selected layer's timeline, so the duration must be
        // above zero: local time 3 of 12 gives 0.25.
        if (selected && selected->GetTimeLineDuration() > 0.0f)
            if (auto& indicator = Logic::PlaybackServices::Get().SetIndicatorPos)
                indicator(selected->ToLocalTime(video_->ToWorldTime(curTime_, true)) / selected->GetTimeLineDuration(),
                          false);
        RefreshViewer();
    }
    ReleasePreview();
}

// The client's layer may already be on its way out: nothing of it is touched.
void SAM2::Forget(const ISAM2Client* client) {
    // A client that is not the bound one is ignored, so its removal does not stop another client's
    // run.
    if (!client || data_ != client) return;
    state_.Reset("_None");
    ReleasePreview();
    // Both pointers are cleared because the objects may be destroyed right after this call; later
    // state functions and Progress then find null.
    data_ = nullptr;
    video_ = nullptr;
}

void SAM2::RefreshViewer() {
    if (auto& refresh = Logic::PlaybackServices::Get().RefreshTool) refresh(-1.0f);
}

void SAM2::ReleasePreview() {
    if (!preview_) return;
    // The viewport lets go of the target before it is destroyed, so it is not left showing a dead
    // one.
    if (auto& setView = Logic::PlaybackServices::Get().SetView) setView(nullptr);
    Renderer::RenderManager::DestroyRT(preview_);
}

} // namespace Quorvel::Data
