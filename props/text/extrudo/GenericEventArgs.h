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

} // namespace Halvane::Extrudo
