/*
 * Keeps the one command buffer that passes record on and runs it on demand. Start makes the
 * buffer, BeginRender empties it and opens a recording, Flush runs it midway, and EndRender closes
 * the recording and runs it. Before Start and after Stop there is no buffer, and the calls that
 * record or run commands return without doing anything. The material cache and the size source sit
 * in function-local statics outside that cycle, so cached materials outlive a Stop.
 */
#include "render/RenderManager.h"

#include "engine/base/Check.h"
#include "engine/log/Log.h"

#include <map>

namespace Quorvel::Renderer {

using namespace Engine;

std::shared_ptr<CommandBuffer> RenderManager::SharedCommandBuffer;
bool RenderManager::recording_ = false;
int RenderManager::nestedBegins_ = 0;

namespace {
// Built at the first call, so a source installed by another file's static initialiser does not
// depend on the order in which files are initialised.
std::function<void(int&, int&)>& SizeSource() {
    static std::function<void(int&, int&)> source;
    return source;
}

std::map<std::string, std::shared_ptr<Material>>& MaterialCache() {
    static std::map<std::string, std::shared_ptr<Material>> cache;
    return cache;
}
} // namespace

void RenderManager::Start() {
    QV_ASSERT_MAIN_THREAD();
    // A second Start keeps the buffer it finds, with the commands already on it; only the flag is
    // reset.
    if (!SharedCommandBuffer) SharedCommandBuffer = std::make_shared<CommandBuffer>("shared");
    recording_ = false;
}

void RenderManager::Stop() {
    QV_ASSERT_MAIN_THREAD();
    // Cleared before the reset because another holder, such as the local copy in EndRender, can
    // keep the buffer alive, and its commands with it.
    if (SharedCommandBuffer) SharedCommandBuffer->Clear();
    SharedCommandBuffer.reset();
    recording_ = false;
}

void RenderManager::BeginRender() {
    QV_ASSERT_MAIN_THREAD();
    if (!SharedCommandBuffer) return;
    // Counts only when there is work to lose: a second BeginRender on a buffer that is still empty
    // passes without a warning.
    if (recording_ && !SharedCommandBuffer->Empty()) {
        ++nestedBegins_;
        Log::Once(LogType::Warning, "RenderManager.BeginRender inside an open recording: the recorded work is dropped");
    }
    SharedCommandBuffer->Clear();
    recording_ = true;
}

void RenderManager::EndRender() {
    QV_ASSERT_MAIN_THREAD();
    // Dropped before the commands run, so a command that asks IsRecording gets false.
    recording_ = false;
    if (!SharedCommandBuffer) return;
    auto cmd = SharedCommandBuffer; // the commands may end the run (Stop) while they execute
    cmd->Execute();
    cmd->Clear();
}

void RenderManager::Flush() {
    QV_ASSERT_MAIN_THREAD();
    if (!SharedCommandBuffer) return;
    auto cmd = SharedCommandBuffer;
    cmd->Execute(true); // temporaries stay for the rest of the recording
    cmd->Clear();
}

std::shared_ptr<RenderTexture> RenderManager::CreateRT(int width, int height, bool useDepth, bool hdr, int aa) {
    QV_ASSERT_MAIN_THREAD();
    RenderTextureDesc d;
    d.width = width;
    d.height = height;
    d.format = hdr ? TextureFormat::RGBA32F : TextureFormat::RGBA8;
    d.depthBits = useDepth ? 24 : 0;
    d.msaaSamples = useDepth ? 4 : 1;
    // A layer's target holds memory only once something draws into it or reads it: most layers
    // are drawn straight into their parents.
    auto rt = RenderTexture::CreateOnFirstUse(d);
    if (!rt)
        Log::Error("RenderManager.CreateRT: cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                   " target");
    return rt;
}

void RenderManager::DestroyRT(std::shared_ptr<RenderTexture>& rt) {
    QV_ASSERT_MAIN_THREAD();
    if (!rt) return;
    // The active target is let go first, so that drawing does not go on into a target its owner
    // has given up.
    if (RenderTexture::Active() == rt) RenderTexture::SetActive(nullptr);
    rt.reset(); // the GL objects go when the last recorded command holding them is cleared
}

std::shared_ptr<Material> RenderManager::GetMat(const std::string& name, const std::string& folder) {
    // Joined without a separator, so the folder must end in a slash: the default folder and
    // "optical_flow" give "Quorvel/RenderCommand/optical_flow".
    const std::string full = folder + name;
    auto& cache = MaterialCache();
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    auto mat = Material::Create(full);
    // Whatever Create returned is stored, a null too, so each full name is tried once. Callers
    // share the one object and must copy it before enabling keywords for a single draw.
    cache[full] = mat;
    return mat;
}

void RenderManager::GetTempRT(const std::string& name, int width, int height, FilterMode filter, int aa) {
    QV_ASSERT_MAIN_THREAD();
    if (!SharedCommandBuffer) return;
    // One negative side replaces both: -1 x 200 becomes the whole render size, not a target 200
    // high.
    if (width < 0 || height < 0) GetRenderSize(width, height);
    SharedCommandBuffer->GetTemporaryRT(name, width, height, 16, filter, TextureFormat::RGBA8, aa > 1 ? aa : 1);
}

void RenderManager::ReleaseTempRT(const std::string& name) {
    QV_ASSERT_MAIN_THREAD();
    if (SharedCommandBuffer) SharedCommandBuffer->ReleaseTemporaryRT(name);
}

void RenderManager::SetRenderSizeSource(std::function<void(int&, int&)> source) { SizeSource() = std::move(source); }

void RenderManager::GetRenderSize(int& width, int& height) {
    width = 1280;
    height = 720;
    if (SizeSource()) SizeSource()(width, height);
    // One bad side discards both: a source that answers 1920 x 0 gives 1280 x 720.
    if (width <= 0 || height <= 0) {
        width = 1280;
        height = 720;
    }
}

} // namespace Quorvel::Renderer
