/*
 * One shared vector holds the open entries, its back being the top, and the close and confirm
 * calls work from that end. An owner has at most one entry, because Push removes any earlier one
 * before it appends. An action is copied out of the vector before it runs, so it may push, remove
 * or clear entries itself.
 */
#include "ui/kit/ModalStack.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Quorvel::UI {
namespace {
struct Entry {
    const void* owner;
    std::function<void()> close;
    std::function<void()> confirm;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void ModalStack::Push(const void* owner, std::function<void()> close, std::function<void()> confirm) {
    Remove(owner);
    Entries().push_back({owner, std::move(close), std::move(confirm)});
}

void ModalStack::PushDeclinable(const void* owner, std::function<bool()> close) {
    Push(owner, [owner, close] {
        // The same close is wrapped again, so it can decline any number of times.
        if (!close()) PushDeclinable(owner, close); // popped by the Escape that it declined
    });
}

void ModalStack::Remove(const void* owner) {
    auto& e = Entries();
    e.erase(std::remove_if(e.begin(), e.end(), [owner](const Entry& x) { return x.owner == owner; }), e.end());
}

bool ModalStack::Contains(const void* owner) {
    const auto& e = Entries();
    return std::any_of(e.begin(), e.end(), [owner](const Entry& x) { return x.owner == owner; });
}

bool ModalStack::CloseTop() {
    auto& e = Entries();
    if (e.empty()) return false;
    Entry top = e.back();
    // The pop comes before the call, so a close action that calls Remove finds nothing left to
    // erase, and one that opens another dialog keeps that dialog's entry.
    e.pop_back();
    if (top.close) top.close();
    return true;
}

bool ModalStack::ConfirmTop() {
    auto& e = Entries();
    if (e.empty() || !e.back().confirm) return false;
    // A copy: the action usually closes its owner, which removes the entry.
    std::function<void()> confirm = e.back().confirm;
    confirm();
    return true;
}

const void* ModalStack::Top() { return Entries().empty() ? nullptr : Entries().back().owner; }

int ModalStack::Count() { return static_cast<int>(Entries().size()); }

void ModalStack::Clear() { Entries().clear(); }

} // namespace Quorvel::UI
