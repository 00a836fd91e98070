#include "engine/app/Redraw.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<unsigned> g_generation{1};
std::atomic<int> g_drawn{0};
} // namespace

void Redraw::Request() { g_generation.fetch_add(1, std::memory_order_relaxed); }
unsigned Redraw::Generation() { return g_generation.load(std::memory_order_relaxed); }
int Redraw::FramesDrawn() { return g_drawn.load(std::memory_order_relaxed); }
void Redraw::CountDrawn() { g_drawn.fetch_add(1, std::memory_order_relaxed); }

void Redraw::Reset() {
    g_generation.store(1);
    g_drawn.store(0);
}

} // namespace Engine
