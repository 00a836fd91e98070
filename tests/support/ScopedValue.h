#pragma once
// Puts a variable back to what it held when the scope ends: a hook a test replaces, a setting.
#include <type_traits>

namespace QvTest {

template <typename T>
class ScopedValue {
public:
    explicit ScopedValue(T& variable) : variable_(variable), kept_(variable) {}
    ~ScopedValue() { variable_ = kept_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& variable_;
    std::remove_reference_t<T> kept_;
};

} // namespace QvTest
