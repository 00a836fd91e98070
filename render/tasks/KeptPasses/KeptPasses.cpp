#include "render/tasks/KeptPasses/KeptPasses.h"

#include "engine/gpu/PerContext.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/TempTargets.h"
#include "engine/gpu/WorkDescription.h"
#include "model/nodes/Node.h"
#include "render/RenderManager.h"
#include "render/tasks/RenderTrace.h"

#include <unordered_map>

namespace Quorvel::Renderer {

namespace {
struct Entry {
    std::weak_ptr<Engine::RenderTexture> own; // a layer made anew at a freed layer's address draws again
    std::string description;
    std::vector<std::shared_ptr<Engine::Texture>> read; // held: their addresses name them
    std::shared_ptr<Engine::RenderTexture> picture;
    std::uint64_t writes = 0; // the picture's write count when kept
};

using Book = std::unordered_map<const Logic::Node*, Entry>;

Book& State() { return Engine::PerContext<Book>(); }

// Whether the work left nothing behind but its output and whole clears, which a reuse repeats.
bool LeavesOnly(const Engine::WorkDescription& d, const std::shared_ptr<Engine::Texture>& output) {
    for (const auto& w : d.written)
        if (w.target != output && !w.clearedTo) return false;
    return true;
}
} // namespace

bool KeptPasses::Record(const Logic::Node& layer, const std::string& into, int width, int height,
                        const std::function<void()>& record, std::shared_ptr<Engine::RenderTexture>* kept) {
    if (kept) kept->reset();
    auto shared = RenderManager::SharedCommandBuffer;
    // A trace lists the work itself.
    if (!shared || !layer.RT || RenderTrace::Active()) return false;
    // What is recorded so far runs first: the description starts from the state it leaves.
    RenderManager::Flush();
    const auto output = Engine::TempTargets::Find(into);
    if (!output || output->Width() != width || output->Height() != height) return false;

    auto own = std::make_shared<Engine::CommandBuffer>("kept passes");
    RenderManager::SharedCommandBuffer = own;
    record();
    RenderManager::SharedCommandBuffer = shared;

    Engine::WorkDescription::Begin();
    own->Execute(); // describes; the globals it sets are set as running it sets them
    auto described = Engine::WorkDescription::End();
    if (described && !LeavesOnly(*described, output)) described.reset();

    auto& entries = State();
    auto it = entries.find(&layer);
    const bool same = described && it != entries.end() && it->second.own.lock() == layer.RT && it->second.picture &&
                      it->second.picture->Writes() == it->second.writes && it->second.picture->Width() == width &&
                      it->second.picture->Height() == height && it->second.description == described->text;
    if (same) {
        // A target that holds that clear already is left alone: binding it would end the
        // software rasterizer's scene of the target bound now.
        for (const auto& w : described->written)
            if (w.target != output && !(w.target && w.target->ClearedTo() == w.clearedTo)) {
                shared->SetRenderTarget(w.target);
                shared->ClearRenderTarget(false, true, *w.clearedTo);
            }
        if (kept) *kept = it->second.picture;
        else shared->CopyTexture(it->second.picture, into);
        return true;
    }
    own->Execute(); // for real
    if (!described) {
        entries.erase(&layer);
        return true;
    }
    // Layers that are gone leave their entries (and pictures) behind: swept once there are a few.
    if (entries.size() >= 16) std::erase_if(entries, [](const auto& e) { return e.second.own.expired(); });
    Entry& e = entries[&layer];
    if (!e.picture || e.picture->Width() != width || e.picture->Height() != height)
        e.picture = Engine::RenderTexture::Create(width, height);
    if (!e.picture) {
        entries.erase(&layer);
        return true;
    }
    Engine::Graphics::CopyTexture(output, 0, e.picture, 0);
    e.own = layer.RT;
    e.description = std::move(described->text);
    e.read = std::move(described->read);
    e.writes = e.picture->Writes();
    return true;
}

void KeptPasses::Forget(const Logic::Node* layer) { State().erase(layer); }

} // namespace Quorvel::Renderer
