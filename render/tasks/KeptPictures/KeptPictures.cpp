/*
 * Remembers, by layer address, the exact values last drawn into a layer's thumbnail and own
 * target, and answers whether either must be drawn again. Stale compares and records in one step,
 * so a caller told to redraw must do it: for a one-colour picture the same question asked again
 * answers no. Left, ReleaseOwn and Forget correct the record when the targets stop matching it.
 * Targets and layers are held weakly, so the book keeps none of them alive.
 */
#include "render/tasks/KeptPictures/KeptPictures.h"

#include "core/Context.h"
#include "engine/gpu/PerContext.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace Quorvel::Renderer {

namespace {
struct Entry {
    // The targets it was drawn into: a layer made anew at a freed layer's address, or targets
    // remade (a resize, a release), are drawn again. No own target: it does not hold the picture.
    std::weak_ptr<const Logic::Node> layer;
    std::weak_ptr<Engine::RenderTexture> own, thumbnail;
    // Empty for a picture without a single colour; a real key starts with four colour floats, so
    // it never matches an empty one.
    std::vector<float> key;
};

struct Book {
    std::unordered_map<const Logic::Node*, Entry> entries;
    size_t sweepAt = 1024;
};

std::unordered_map<const Logic::Node*, Entry>& State() { return Engine::PerContext<Book>().entries; }

// Layers that are gone leave their entries behind: swept whenever the book has doubled since.
void Sweep() {
    auto& book = Engine::PerContext<Book>();
    if (book.entries.size() < book.sweepAt) return;
    std::erase_if(book.entries, [](const auto& e) { return e.second.layer.expired(); });
    // The next threshold is twice what survived: 1500 live layers give 3000, while 200 stay at the
    // floor of 1024.
    book.sweepAt = std::max<size_t>(1024, 2 * book.entries.size());
}

void Append(std::vector<float>& key, const float* values, size_t n) { key.insert(key.end(), values, values + n); }

// The values exactly as bound: the names are fixed per program, so their kinds and values suffice.
std::vector<float> KeyOf(const glm::vec4& colour, const std::vector<Data::DataTransform::Global>& globals) {
    using Kind = Data::DataTransform::Global::Kind;
    std::vector<float> key(&colour[0], &colour[0] + 4);
    for (const auto& g : globals) {
        key.push_back(static_cast<float>(static_cast<int>(g.kind)));
        switch (g.kind) {
        case Kind::Int: key.push_back(static_cast<float>(g.i)); break;
        case Kind::Float: key.push_back(g.f); break;
        case Kind::Vector: Append(key, &g.v[0], 4); break;
        case Kind::Matrix: Append(key, &g.m[0][0], 16); break;
        case Kind::FloatArray:
            // The length goes in front so that arrays of different sizes cannot run together with
            // the globals after them.
            key.push_back(static_cast<float>(g.array.size()));
            Append(key, g.array.data(), g.array.size());
            break;
        }
    }
    return key;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}
} // namespace

KeptPictures::Redraw KeptPictures::Stale(const Logic::Node& layer, const std::optional<glm::vec4>& colour,
                                         const std::vector<Data::DataTransform::Global>& globals, bool ownWanted) {
    auto& entries = State();
    auto key = colour ? KeyOf(*colour, globals) : std::vector<float>{};
    auto it = entries.find(&layer);
    const bool same = colour && it != entries.end() && it->second.thumbnail.lock() == layer.UIRT &&
                      SameBits(it->second.key, key);
    // Judged apart from the thumbnail: a layer that has just become current can have a valid
    // thumbnail and no picture in its own target, which gives {false, true}.
    const bool ownHeld = same && layer.RT && it->second.own.lock() == layer.RT;
    const Redraw redraw{!same, ownWanted && !ownHeld};
    if (!redraw.thumbnail && !redraw.own) return redraw;
    // Must come before the entry is looked up again, since sweeping may erase entries; `it` is not
    // used after this.
    Sweep();
    Entry& e = entries[&layer];
    e.layer = layer.weak_from_this();
    if (ownWanted) e.own = layer.RT;
    else if (!same) e.own.reset();
    e.thumbnail = layer.UIRT;
    e.key = std::move(key);
    return redraw;
}

void KeptPictures::Forget(const Logic::Node* layer) { State().erase(layer); }

void KeptPictures::Left(const Logic::Node* layer) {
    if (!layer) return;
    Sweep();
    State()[layer] = Entry{layer->weak_from_this(), {}, {}, {}};
}

// A layer without an entry counts as held, so Left has to store an entry with an empty own target
// where Forget erases it.
bool KeptPictures::OwnHeld(const Logic::Node& layer) {
    auto it = State().find(&layer);
    return it == State().end() || (layer.RT && it->second.own.lock() == layer.RT);
}

bool KeptPictures::AnyOwnLeft() {
    // Entries of deleted layers linger until a sweep, so an expired own target counts only while
    // its layer is alive.
    for (const auto& entry : State())
        if (entry.second.own.expired() && !entry.second.layer.expired()) return true;
    return false;
}

bool KeptPictures::OwnWanted(const Logic::Node& layer) {
    const auto& context = OpenProject::Current().Context;
    if (!context) return false;
    return context->Node.get() == &layer || context->SubNode().get() == &layer;
}

void KeptPictures::ReleaseOwn(Logic::Node& layer) {
    if (!layer.RT || !layer.RT->HasStorage()) return;
    const auto& desc = layer.RT->Desc();
    auto fresh = RenderManager::CreateRT(desc.width, desc.height, desc.depthBits > 0,
                                         desc.format != Engine::TextureFormat::RGBA8, desc.msaaSamples);
    // The old target is still in place here, so a failed creation leaves the layer as it was.
    if (!fresh) return;
    fresh->SetName(layer.RT->Name());
    RenderManager::DestroyRT(layer.RT);
    layer.RT = std::move(fresh);
    auto it = State().find(&layer);
    if (it != State().end()) it->second.own.reset();
}

} // namespace Quorvel::Renderer
