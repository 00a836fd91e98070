#pragma once
// The open dialogs and menus, most recent on top, so that Escape closes the top one and Enter
// answers it. A widget pushes its close action (and its main button's action, when it has one)
// when it opens and removes it when it closes by any path.
#include <functional>

namespace Quorvel::UI {

class ModalStack {
public:
    // `owner` identifies the entry; pushing an owner already open moves it to the top.
    static void Push(const void* owner, std::function<void()> close, std::function<void()> confirm = {});
    // As Push, but the close action may decline (false: work that Escape must not cut short is
    // running): the entry then stays on top for the next Escape.
    static void PushDeclinable(const void* owner, std::function<bool()> close);
    static void Remove(const void* owner);
    static bool Contains(const void* owner);
    // Runs the top entry's close action; false when nothing is open.
    static bool CloseTop();
    // Runs the top entry's confirm action; false when nothing is open or the top has none.
    static bool ConfirmTop();
    // The owner of the top entry; none when nothing is open.
    static const void* Top();
    static int Count();
    static void Clear();
};

} // namespace Quorvel::UI
