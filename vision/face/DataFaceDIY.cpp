/*
 * Reshapes the face on a video or image layer by painting strokes into a flow texture. OnFetched
 * turns the current media frame upright, runs the face pipeline on it and keeps the smoothed
 * landmarks in FaceRefined. When the layer is drawn, the installed binder calls Deform, which
 * combines those landmarks with the control points and uploads the result. ValidFace joins the two
 * halves: the binder does nothing while it is false. The pipeline can be absent when its models
 * are not in place, and a later fetch outside playback tries again to make it.
 */
#include "vision/face/DataFaceDIY.h"

#include "core/Dispatcher.h"
#include "model/OpenProject.h"
#include "model/playback/FetchManager.h"
#include "vision/infer/ModelDownload.h"
#include "ops/EditorHooks.h"
#include "engine/log/Log.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/ParamTable.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <map>

namespace Quorvel::Data {

// Landmarks and thumbnails are not listed, since OnFixRef resets them and the next fetch computes
// them again.
QV_SERIAL_REGISTER(DataFaceDIY, "Quorvel.Data.DataFaceDIY", NData) {
    b.Field("FaceIndex", &DataFaceDIY::FaceIndex);
    b.Field("DebugView", &DataFaceDIY::DebugView);
}

namespace {

// One group of control points. A point's position in `landmarks` is also its index in the
// parameter list and in PaintOrder, so the three have to change together. The two scales bring a
// point's x, y and its radius factor down to picture size.
struct ContourList {
    const char* key;
    std::vector<int> landmarks;
    bool centred;
    float vectorScale, radiusScale;
};

const std::vector<ContourList>& Lists() {
    static const std::vector<ContourList> lists = {
        {"_face_contour", {93, 215, 136, 175, 365, 435, 323}, true, 0.02f, 0.1f},
        {"_eye_contour", {33, 159, 133, 145, 362, 386, 263, 374}, false, 0.01f, 0.05f},
        {"_nose_contour", {19, 48, 278, 197}, false, 0.01f, 0.05f},
        {"_mouth_contour", {61, 0, 291, 17}, false, 0.02f, 0.08f},
        {"_brow_contour", {46, 52, 55, 285, 282, 276}, false, 0.02f, 0.05f},
    };
    return lists;
}

const ContourList* FindList(const std::string& key) {
    for (const auto& l : Lists())
        if (key == l.key) return &l;
    return nullptr;
}

// The painting order: list, point index and strength of each stroke.
struct StrokeStep {
    const char* list;
    int point;
    float strength;
};
// Covers every control point once: 7 face, 4 mouth, 4 nose, 6 brow and 8 eye strokes make 29.
const std::vector<StrokeStep>& PaintOrder() {
    static const std::vector<StrokeStep> order = [] {
        std::vector<StrokeStep> o;
        for (int i : {0, 1, 2, 6, 5, 4}) o.push_back({"_face_contour", i, 1.0f});
        o.push_back({"_face_contour", 3, 2.0f});
        for (int i : {3, 1, 0, 2}) o.push_back({"_mouth_contour", i, 1.5f});
        for (int i : {3, 0, 1, 2}) o.push_back({"_nose_contour", i, 1.0f});
        for (int i = 0; i < 6; ++i) o.push_back({"_brow_contour", i, 2.0f});
        for (int i : {0, 2, 3, 1, 4, 6, 7, 5}) o.push_back({"_eye_contour", i, 1.0f});
        return o;
    }();
    return order;
}

constexpr float kNewFrameJump = 1.0f; // seconds between fetched video frames that count as a jump

} // namespace

DataFaceDIY::DataFaceDIY(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Float("_strength", 0.5f, 0.0f, 1.0f);
    t.Float("_radius", 0.5f, 0.0f, 1.0f);
    // A point starts at (0, 0, 1), which means no push and a radius factor of 1. The names
    // "_point0", "_point1" and so on follow the landmark order.
    for (const auto& l : Lists()) {
        auto list = t.List(l.key);
        for (size_t i = 0; i < l.landmarks.size(); ++i)
            list.Vec3("_point" + std::to_string(i), {0.0f, 0.0f, 1.0f}, {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 3.0f})
                .Clamp();
    }
    InitPipeline();
    FaceRefined.assign(VertexCount, glm::vec4(0.0f));
}

DataFaceDIY::~DataFaceDIY() = default;

// A result of 0 does not signal a failure: point 1 of "_mouth_contour" really follows landmark 0.
int DataFaceDIY::Landmark(const std::string& listKey, int i) {
    const auto* l = FindList(listKey);
    return l && i >= 0 && i < static_cast<int>(l->landmarks.size()) ? l->landmarks[static_cast<size_t>(i)] : 0;
}

PVector3* DataFaceDIY::GetContourPoint(const std::string& listKey, int i) const {
    auto list = Get<PList>(listKey);
    if (!list || i < 0 || i >= static_cast<int>(list->List.size())) return nullptr;
    return dynamic_cast<PVector3*>(list->List[static_cast<size_t>(i)].get());
}

void DataFaceDIY::ResetFrames(int n) {
    if (pipeline_) pipeline_->Frames = n;
}

// The layer is taken as centred in the viewport. At half the viewport's size s is 0.5, so 0 maps
// to 0.25 and 1 to 0.75. Without a layer or a viewport size s stays 1 and p comes back unchanged.
glm::vec2 DataFaceDIY::Local2ViewPort(glm::vec2 p) const {
    auto* layer = Layer();
    const auto& viewport = Logic::NodeServices::Get().ViewportSize;
    const glm::vec2 view = viewport ? viewport() : glm::vec2(0.0f);
    glm::vec2 s(1.0f);
    if (layer && view.x > 0.0f && view.y > 0.0f) s = layer->GetSize(true) / view;
    return p * s + (glm::vec2(0.5f) - s * 0.5f);
}

// Returns true only when a new, working pipeline has been put in place. Either failure offers the
// models and leaves pipeline_ as it was.
bool DataFaceDIY::InitPipeline() {
    // Missing or unreadable (empty, damaged), the models are offered again; once they are in
    // place: a pipeline, and the layer drawn again with it.
    auto offerModels = [this] {
        ModelDownloadServices::Get().Open("_facediy", [this, alive = std::weak_ptr<int>(alive_)] {
            // The expiry test must stay first: InitPipeline already touches the prop, which may
            // have been destroyed while the download ran.
            if (alive.expired() || !InitPipeline()) return;
            if (!OpenProject::Current().FetchMgr) return;
            // Frames cached before the models arrived were drawn without the reshape, so they are
            // dropped before the seek below.
            Logic::Playback::ClearFrameCache();
            auto* layer = Layer();
            auto* dispatcher = Dispatcher::Main();
            if (!layer || !dispatcher) return;
            // The queued call runs later, so it holds the layer weakly and neither keeps a deleted
            // layer alive nor seeks on it.
            std::weak_ptr<Logic::Node> weak = layer->shared_from_this();
            dispatcher->Enqueue(
                [weak] {
                    auto& fm = OpenProject::Current().FetchMgr;
                    if (auto node = weak.lock(); node && fm) fm->DoSeekImmediately(node);
                },
                2);
        });
    };
    if (!FacePipeline::IsAppAssetsDownloaded()) {
        offerModels();
        return false;
    }
    auto pipeline = std::make_unique<FacePipeline>();
    if (!pipeline->Valid()) {
        // A model that does not load is reported once per attempt; the layer draws unchanged.
        Engine::Log::Error("face reshape: " + pipeline->Error());
        offerModels();
        return false;
    }
    // Replaced only after the validity check, so a failed attempt does not cost a pipeline that
    // works.
    pipeline_ = std::move(pipeline);
    return true;
}

// Brings a prop made by the default constructor to a usable state, since that constructor builds
// no pipeline and leaves FaceRefined empty. Clearing ValidFace keeps the blank landmarks from
// being drawn with before the next fetch.
void DataFaceDIY::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    InitPipeline();
    FaceRefined.assign(VertexCount, glm::vec4(0.0f));
    ValidFace = false;
    thumbnails_.clear();
    lastFrameTime_ = 0.0;
}

void DataFaceDIY::MediaSize(int& w, int& h) const {
    w = h = 0;
    if (auto* v = dynamic_cast<Logic::NodeMediaVideo*>(Node); v && v->AssetVideo) {
        // A quarter turn swaps the sides: 1920 by 1080 stored with a rotation of 90 is reported as
        // 1080 by 1920.
        const bool turned = v->AssetVideo->Rotation == 90 || v->AssetVideo->Rotation == 270;
        w = turned ? v->AssetVideo->Height : v->AssetVideo->Width;
        h = turned ? v->AssetVideo->Width : v->AssetVideo->Height;
    } else if (auto* i = dynamic_cast<Logic::NodeMediaImage*>(Node); i && i->AssetImage) {
        w = i->AssetImage->Width;
        h = i->AssetImage->Height;
    }
}

cv::Mat DataFaceDIY::UprightFrame(int& mediaW, int& mediaH) const {
    cv::Mat upright;
    if (auto* v = dynamic_cast<Logic::NodeMediaVideo*>(Node); v && v->AssetVideo) {
        auto* asset = v->AssetVideo.get();
        const std::uint8_t* pixels = asset->dataPtr();
        if (!pixels || asset->Width <= 0 || asset->Height <= 0) return {};
        // Wraps the decoded buffer without copying it. The const_cast is there because cv::Mat
        // takes a mutable pointer; the pixels are only read.
        const cv::Mat rgb(asset->Height, asset->Width, CV_8UC3, const_cast<std::uint8_t*>(pixels));
        switch (asset->Rotation) {
        case 90: cv::rotate(rgb, upright, cv::ROTATE_90_CLOCKWISE); break;
        case 180: cv::rotate(rgb, upright, cv::ROTATE_180); break;
        case 270: cv::rotate(rgb, upright, cv::ROTATE_90_COUNTERCLOCKWISE); break;
        default: upright = rgb; break;
        }
    } else if (auto* i = dynamic_cast<Logic::NodeMediaImage*>(Node); i && i->AssetImage) {
        auto tex = i->AssetImage->GetRawTexture();
        // Expects exactly four bytes per texel, so a 100 by 50 picture must hold 20000 bytes. Data
        // of another size gives no frame, as reading it as RGBA could run past its end.
        if (!tex || tex->RawSize() != static_cast<size_t>(tex->Width()) * tex->Height() * 4) return {};
        const cv::Mat rgba(tex->Height(), tex->Width(), CV_8UC4, tex->RawData().data());
        cv::cvtColor(rgba, upright, cv::COLOR_RGBA2RGB);
    } else {
        return {};
    }
    mediaW = upright.cols;
    mediaH = upright.rows;
    // Decoded pictures run from the top; the pipeline's normalised y runs up.
    cv::Mat stored;
    // The flip writes into a new matrix. That also matters for an unturned video, where `upright`
    // still points at the decoder's buffer: the returned frame owns its pixels.
    cv::flip(upright, stored, 0);
    return stored;
}

void DataFaceDIY::OnFetched(float) {
    auto fm = OpenProject::Current().FetchMgr;
    if (!pipeline_) {
        // No attempt to load models or offer a download in the middle of playback.
        if (fm && fm->IsPlaying()) return;
        if (!InitPipeline()) return;
    }
    // Lowered before anything can return early, so a frame that cannot be read leaves the layer
    // undeformed instead of using old landmarks.
    ValidFace = false;
    thumbnails_.resize(3);
    int w = 0, h = 0;
    const cv::Mat image = UprightFrame(w, h);
    if (image.empty()) return;
    pipeline_->ProcessImage(image, &thumbnails_, FaceIndex, false);
    auto* video = dynamic_cast<Logic::NodeMediaVideo*>(Node);
    const double frameTime = video && video->AssetVideo ? video->AssetVideo->CurFrameTime() : 0.0;
    // The absolute difference makes backward jumps count too: from 10.0 to 8.5 is a jump, from
    // 10.0 to 10.5 is not. Setting Frames to 1 triggers the two extra passes below.
    if (video && std::fabs(frameTime - lastFrameTime_) > kNewFrameJump) pipeline_->Frames = 1;
    // A new pipeline, or one after a jump in time, settles its trackers and filters on this frame.
    if (pipeline_->Frames == 1)
        for (int i = 0; i < 2; ++i) pipeline_->ProcessImage(image, &thumbnails_, FaceIndex, false);
    ValidFace = true;
    const auto& refined = pipeline_->RefinedFaceVertexBuffer();
    // Copies exactly VertexCount entries, so the pipeline's buffer must hold at least that many.
    FaceRefined.assign(refined.begin(), refined.begin() + VertexCount);
    if (video) lastFrameTime_ = frameTime;
    if (auto& refresh = Ops::EditorHooks::Get().RefreshText) refresh(); // the panel shows the faces found
}

// Detections and thumbnails are matched by index. A skipped entry moves the later ones forward, so
// a position in the result need not be the detection's index.
std::vector<cv::Mat> DataFaceDIY::Faces() const {
    std::vector<cv::Mat> faces;
    if (!pipeline_) return faces;
    const auto& d = pipeline_->Detector().Detections();
    for (size_t i = 0; i < d.size() && i < thumbnails_.size() && i < 3; ++i)
        if (d[i].score > 0.5f && !thumbnails_[i].empty()) faces.push_back(thumbnails_[i]);
    return faces;
}

void DataFaceDIY::Deform() {
    if (FaceRefined.size() < static_cast<size_t>(VertexCount)) return;
    // The size is worked out from the media on first use and then kept until Release drops the
    // texture.
    if (!flowTex_) {
        int mw = 0, mh = 0, w = 0, h = 0;
        MediaSize(mw, mh);
        FaceFlowMap::SizeFor(mw, mh, w, h);
        if (w <= 0 || h <= 0) return;
        flow_.Resize(w, h);
        flowTex_ = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
        flowTex_->SetFilterMode(Engine::FilterMode::Bilinear);
    }
    // Strokes are laid over what the picture holds, so it starts from neutral each time; otherwise
    // the previous draw's strokes would remain.
    flow_.FillNeutral();
    auto radius = Get<PFloat>("_radius");
    const float r = radius ? radius->Eval() : 0.0f;
    for (const auto& step : PaintOrder()) {
        const auto* list = FindList(step.list);
        auto* point = GetContourPoint(step.list, step.point);
        if (!list || !point) continue;
        const glm::vec3 c = point->EvalVec3();
        const glm::vec4 landmark = FaceRefined[static_cast<size_t>(Landmark(step.list, step.point))];
        // With the radius at 0.5 and z at 1, a face contour stroke gets 0.5 * 1 * 0.1 = 0.05, and
        // a point pushed fully to x = 1 moves by 0.02.
        flow_.Stroke(glm::vec2(landmark), glm::vec2(c.x, c.y) * list->vectorScale, r * c.z * list->radiusScale,
                     step.strength, list->centred);
    }
    flowTex_->LoadRawData(flow_.Texels().data(), flow_.Texels().size());
    flowTex_->Apply();
}

// Dropping the texture makes the next Deform size the flow picture afresh; dropping the pipeline
// makes a later fetch build a new one.
void DataFaceDIY::Release() {
    flowTex_.reset();
    flow_.Resize(0, 0);
    pipeline_.reset();
    thumbnails_.clear();
}

void DataFaceDIY::OnAddedOrRemoved(bool added) {
    if (!added) {
        Release();
        return;
    }
    auto* layer = Layer();
    // Runs the pipeline at once, so a newly added prop has landmarks for the current frame without
    // waiting for the next fetch.
    OnFetched(layer ? std::max(0.0f, layer->ToWorldTime(layer->CCurTime, false)) : 0.0f);
}

void InstallFaceReshapeBinder() {
    DataTexSource::SetFaceReshapeBinder([](Logic::Node& node, Engine::CommandBuffer* cmd) {
        DataFaceDIY* face = nullptr;
        for (const auto& p : node.GetPropList())
            if ((face = dynamic_cast<DataFaceDIY*>(p.get()))) break;
        if (!face || face->Hided || !face->ValidFace) return false;
        // A null command buffer only asks whether the reshape applies; nothing is painted or
        // bound.
        if (!cmd) return true;
        face->Deform();
        if (!face->FlowMap()) return false;
        auto strength = face->Get<PFloat>("_strength");
        const auto& exporting = Logic::NodeServices::Get().IsExporting;
        cmd->SetGlobalTexture("_flow_map", face->FlowMap());
        // The slider's default of 0.5 reaches the shader as 0.05.
        cmd->SetGlobalFloat("_strength", (strength ? strength->Eval() : 0.0f) * 0.1f);
        // The debug view is held off while exporting, so it does not end up in the output.
        cmd->SetGlobalInt("_debug_view", face->DebugView && !(exporting && exporting()) ? 1 : 0);
        return true;
    });
}

} // namespace Quorvel::Data
