#include "render/tasks/OwedPictures/OwedPictures.h"

#include "engine/gpu/PerContext.h"
#include "model/nodes/Node.h"
#include "render/RenderCommand.h"
#include "render/tasks/KeptPictures/KeptPictures.h"
#include "render/tasks/RTNode/RTNode.h"
#include "render/tasks/RenderTrace.h"

#include <algorithm>
#include <vector>

namespace Quorvel::Renderer {

namespace {
struct Debt {
    std::weak_ptr<Logic::Node> layer;
    OwedPictures::What what = OwedPictures::kCopy;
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

void OwedPictures::Owe(Logic::Node& layer, What what) {
    auto& d = State();
    if (d.owed.empty()) d.age = 0;
    d.quiet = 0;
    auto it = Find(d, layer);
    if (it == d.owed.end()) d.owed.push_back({layer.weak_from_this(), what});
    else it->what = std::max(it->what, what);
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
        if (o.what == OwedPictures::kOwnTarget && KeptPictures::OwnWanted(*layer)) {
            RTNode(layer.get(), true).DrawOwnPicture(true);
            KeptPictures::Forget(layer.get());
        } else if (o.what != OwedPictures::kCopy) {
            RTNode(layer.get(), true).DrawOwnPicture(false);
        } else if (layer->UIRT) {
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
    PayWhere([except](const Debt& o) { return o.what == kOwnTarget && o.layer.lock().get() != except; });
}

void OwedPictures::DrawOwnTarget(Logic::Node& layer) {
    // Only a layer drawn as one quad leaves its own target without its picture (owed or not).
    if (!layer.RT || KeptPictures::OwnHeld(layer)) return;
    RTNode(&layer, true).DrawOwnPicture(true);
    Drawn(layer);
    KeptPictures::Forget(&layer);
}

} // namespace Quorvel::Renderer
