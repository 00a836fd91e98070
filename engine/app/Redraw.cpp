#include "engine/app/Redraw.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace Engine {
namespace {
std::atomic<unsigned> g_generation{1};
std::atomic<int> g_drawn{0};
std::mutex g_texturesLock;
std::unordered_set<const void*> g_textures;
std::atomic<bool> g_tracking{false}; // from the first taker on: nothing grows where none takes
} // namespace

void Redraw::Request() { g_generation.fetch_add(1, std::memory_order_relaxed); }

void Redraw::Request(const void* texture) {
    if (g_tracking.load(std::memory_order_relaxed)) {
        std::lock_guard lock(g_texturesLock);
        g_textures.insert(texture);
    }
    Request();
}

std::unordered_set<const void*> Redraw::TakeChangedTextures() {
    g_tracking.store(true, std::memory_order_relaxed);
    std::lock_guard lock(g_texturesLock);
    return std::exchange(g_textures, {});
}
unsigned Redraw::Generation() { return g_generation.load(std::memory_order_relaxed); }
int Redraw::FramesDrawn() { return g_drawn.load(std::memory_order_relaxed); }
void Redraw::CountDrawn() { g_drawn.fetch_add(1, std::memory_order_relaxed); }

void Redraw::Reset() {
    g_generation.store(1);
    g_drawn.store(0);
    g_tracking.store(false);
    std::lock_guard lock(g_texturesLock);
    g_textures.clear();
}

} // namespace Engine
