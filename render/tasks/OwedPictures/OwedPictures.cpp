#include "render/tasks/OwedPictures/OwedPictures.h"

#include "engine/gpu/PerContext.h"
#include "model/nodes/Node.h"
#include "render/RenderCommand.h"
#include "render/tasks/RTNode/RTNode.h"
#include "render/tasks/RenderTrace.h"

#include <algorithm>
#include <vector>

namespace Quorvel::Renderer {

namespace {
struct Debt {
    std::weak_ptr<Logic::Node> layer;
    bool ownTarget = false;
};

struct Debts {
    std::vector<Debt> owed;
    int quiet = 0; // frames since the last debt
    int age = 0;   // frames since the oldest
};

Debts& State() { return Engine::PerContext<Debts>(); }

std::vector<Debt>::iterator Find(Debts& d, const Logic::Node& layer) {
    return std::find_if(d.owed.begin(), d.owed.end(), [&](const Debt& o) { return o.layer.lock().get() == &layer; });
}
} // namespace

void OwedPictures::Owe(Logic::Node& layer, bool ownTarget) {
    auto& d = State();
    if (d.owed.empty()) d.age = 0;
    d.quiet = 0;
    auto it = Find(d, layer);
    if (it == d.owed.end()) d.owed.push_back({layer.weak_from_this(), ownTarget});
    else it->ownTarget = it->ownTarget || ownTarget;
}

void OwedPictures::Drawn(const Logic::Node& layer) {
    auto& d = State();
    auto it = Find(d, layer);
    if (it != d.owed.end()) d.owed.erase(it);
}

bool OwedPictures::Owes(const Logic::Node& layer) {
    auto& d = State();
    return Find(d, layer) != d.owed.end();
}

void OwedPictures::Update() {
    auto& d = State();
    if (d.owed.empty()) return;
    ++d.quiet;
    ++d.age;
    if (d.quiet > kQuietFrames || d.age >= kLongestWait) Pay();
}

namespace {
// Draws the debts `pays` picks.
template <class F>
void PayWhere(F&& pays) {
    auto& d = State();
    if (d.owed.empty() || !RTNode::RefreshThumbnails()) return;
    std::vector<Debt> paying;
    for (auto it = d.owed.begin(); it != d.owed.end();) {
        if (!pays(*it)) {
            ++it;
            continue;
        }
        paying.push_back(std::move(*it));
        it = d.owed.erase(it);
    }
    if (paying.empty()) return;
    if (d.owed.empty()) d.age = 0;
    RenderTrace::Begin();
    for (const auto& o : paying) {
        auto layer = o.layer.lock();
        if (!layer || !layer->RT) continue;
        if (o.ownTarget) RTNode(layer.get(), true).DrawOwnPicture();
        else if (layer->UIRT) {
            RenderCommand::Copy(layer->RT, layer->UIRT);
            RTNode::ThumbnailDrawn();
        }
    }
    RenderTrace::End();
}
} // namespace

void OwedPictures::Pay() {
    PayWhere([](const Debt&) { return true; });
}

void OwedPictures::PayTargets(const Logic::Node* except) {
    PayWhere([except](const Debt& o) { return o.ownTarget && o.layer.lock().get() != except; });
}

} // namespace Quorvel::Renderer
