#include "engine/gpu/TempTargets.h"

#include "engine/gpu/WorkDescription.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Globals.h"
#include "engine/log/Log.h"

#include <algorithm>

namespace Engine {

namespace {
struct Pool {
    unsigned generation = 0;
    std::vector<std::shared_ptr<RenderTexture>> all;
    std::map<const RenderTexture*, unsigned> lastUsed; // frame in which each pooled target was last taken
    unsigned frame = 0;
    unsigned trimmed = ~0u; // the frame of the last trim
    std::map<std::string, std::vector<std::shared_ptr<RenderTexture>>> held;
};

Pool& P() {
    static Pool p;
    if (p.generation != GfxContext::Generation()) {
        p.all.clear();
        p.held.clear();
        p.lastUsed.clear();
        p.generation = GfxContext::Generation();
    }
    return p;
}

bool IsHeld(const Pool& p, const RenderTexture* rt) {
    for (const auto& [name, stack] : p.held)
        for (const auto& h : stack)
            if (h.get() == rt) return true;
    return false;
}
} // namespace

std::shared_ptr<RenderTexture> TempTargets::Acquire(const std::string& name, const RenderTextureDesc& desc) {
    auto& p = P();
    std::shared_ptr<RenderTexture> rt;
    for (const auto& c : p.all) {
        // Only the pool references a free target: nothing recorded or bound can still see it.
        if (c->Desc() == desc && c.use_count() == 1 && !IsHeld(p, c.get())) {
            rt = c;
            break;
        }
    }
    if (!rt) {
        rt = RenderTexture::Create(desc);
        if (!rt) return nullptr;
        p.all.push_back(rt);
    }
    rt->SetName(name);
    p.lastUsed[rt.get()] = p.frame;
    auto& stack = p.held[name];
    if (!stack.empty())
        Log::Once(LogType::Warning, "temporary target \"" + name + "\" taken again while held; the holders nest");
    stack.push_back(rt);
    Globals::SetTexture(name, rt);
    WorkDescription::Acquired(rt);
    return rt;
}

bool TempTargets::Release(const std::string& name) {
    auto& p = P();
    auto it = p.held.find(name);
    if (it == p.held.end() || it->second.empty()) {
        Log::Once(LogType::Warning, "temporary target \"" + name + "\" released but not held");
        return false;
    }
    auto released = it->second.back();
    it->second.pop_back();
    if (Globals::Properties().GetTexture(name) == released) {
        if (it->second.empty()) Globals::Properties().Remove(name);
        else Globals::SetTexture(name, it->second.back());
    }
    if (it->second.empty()) p.held.erase(it);
    return true;
}

std::shared_ptr<RenderTexture> TempTargets::Find(const std::string& name) {
    auto& p = P();
    auto it = p.held.find(name);
    if (it == p.held.end() || it->second.empty()) return nullptr;
    return it->second.back();
}

int TempTargets::HeldCount(const std::string& name) {
    auto& p = P();
    auto it = p.held.find(name);
    return it == p.held.end() ? 0 : static_cast<int>(it->second.size());
}

void TempTargets::NextFrame() { ++P().frame; }

void TempTargets::Trim() {
    auto& p = P();
    // Once per frame: free targets taken in this frame or the one before stay pooled for the next.
    if (p.trimmed == p.frame) return;
    p.trimmed = p.frame;
    const unsigned frame = p.frame;
    p.all.erase(std::remove_if(p.all.begin(), p.all.end(),
                               [&](const std::shared_ptr<RenderTexture>& c) {
                                   const bool drop = c.use_count() == 1 && !IsHeld(p, c.get()) &&
                                                     p.lastUsed[c.get()] + 1 < frame;
                                   if (drop) p.lastUsed.erase(c.get());
                                   return drop;
                               }),
                p.all.end());
}

void TempTargets::Reset() {
    auto& p = P();
    for (const auto& [name, stack] : p.held)
        if (!stack.empty() && Globals::Properties().GetTexture(name) == stack.back())
            Globals::Properties().Remove(name);
    p.held.clear();
    p.all.clear();
    p.lastUsed.clear();
}

size_t TempTargets::PoolSize() { return P().all.size(); }

} // namespace Engine
