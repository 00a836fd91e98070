#pragma once
// Change events of the extruded-text settings: handlers get the record and the new value, in
// subscription order; they may be added and removed at any time, even while the event runs.
#include <functional>
#include <utility>
#include <vector>

namespace Halvane::Extrudo {

template <typename T>
class GenericEventArgs {
public:
    explicit GenericEventArgs(T value) : value_(std::move(value)) {}
    const T& Value() const { return value_; }

private:
    T value_;
};

template <typename Sender, typename T>
class ChangeEvent {
public:
    using Handler = std::function<void(Sender&, const GenericEventArgs<T>&)>;

    int Add(Handler h) {
        handlers_.emplace_back(next_, std::move(h));
        return next_++;
    }
    void Remove(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->first == id) {
                handlers_.erase(it);
                return;
            }
    }
    void Invoke(Sender& sender, const T& value) const {
        if (handlers_.empty()) return;
        const auto snapshot = handlers_; // a handler may change the list
        const GenericEventArgs<T> args(value);
        for (const auto& [id, h] : snapshot) h(sender, args);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 1;
};

// When a setting's event runs, as each setting's contract fixes it: its handlers read the old
// value (RaiseThenStore) or the new one (StoreThenRaise).
enum class Notify { RaiseThenStore, StoreThenRaise };

// The one setter step of the settings records: when `value` differs from `field`, stores it and
// raises `event` with it in the given order; true when it changed. Flags are the caller's.
template <typename Sender, typename T, typename V>
bool SetAndNotify(Sender& sender, T& field, V&& value, const ChangeEvent<Sender, T>& event, Notify order) {
    if (value == field) return false;
    if (order == Notify::RaiseThenStore) event.Invoke(sender, value);
    field = std::forward<V>(value);
    if (order == Notify::StoreThenRaise) event.Invoke(sender, field);
    return true;
}

} // namespace Halvane::Extrudo
