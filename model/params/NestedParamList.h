#pragma once
// The influence settings of an animatable parameter. Most parameters keep the default set their
// whole life, so that set is made only when something asks for it: every access below makes it
// first, while the parameter's own bookkeeping (references, copies, key lists, writing) passes
// an unmade default set by. A file holding the default set reads back unmade and is written
// again byte for byte.
#include "engine/serial/Codec.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Quorvel::Data {

class AnimParam;
class BaseParam;

class NestedParamList {
public:
    using List = std::vector<std::shared_ptr<BaseParam>>;

    explicit NestedParamList(AnimParam* owner) : owner_(owner) {}
    NestedParamList(const NestedParamList&) = delete;
    NestedParamList& operator=(const NestedParamList&) = delete;

    // The default set, made when first asked for.
    void SetDefault() {
        list_.clear();
        unmade_ = true;
    }
    // True while the default set is not made (it then holds nothing but the defaults).
    bool IsUnmadeDefault() const { return unmade_; }

    // The settings, made first when needed.
    List& Get() {
        Make();
        return list_;
    }
    const List& Get() const {
        Make();
        return list_;
    }

    List::iterator begin() { return Get().begin(); }
    List::iterator end() { return Get().end(); }
    List::const_iterator begin() const { return Get().begin(); }
    List::const_iterator end() const { return Get().end(); }
    size_t size() const { return Get().size(); }
    bool empty() const { return Get().empty(); }
    std::shared_ptr<BaseParam>& operator[](size_t i) { return Get()[i]; }
    const std::shared_ptr<BaseParam>& operator[](size_t i) const { return Get()[i]; }
    std::shared_ptr<BaseParam>& front() { return Get().front(); }
    std::shared_ptr<BaseParam>& back() { return Get().back(); }
    const std::shared_ptr<BaseParam>& front() const { return Get().front(); }
    const std::shared_ptr<BaseParam>& back() const { return Get().back(); }
    void resize(size_t n) { Get().resize(n); }
    void push_back(std::shared_ptr<BaseParam> p) { Get().push_back(std::move(p)); }
    void clear() {
        list_.clear();
        unmade_ = false;
    }
    NestedParamList& operator=(List list) {
        list_ = std::move(list);
        unmade_ = false;
        return *this;
    }

    AnimParam& Owner() const { return *owner_; }

private:
    void Make() const {
        if (unmade_) MakeDefault();
    }
    void MakeDefault() const;

    AnimParam* owner_;
    mutable List list_;
    mutable bool unmade_ = false;
};

} // namespace Quorvel::Data

namespace Engine::Serial {

// An unmade default set is written from the default set's text; a default set in a file is
// recognised and left unmade.
template <>
struct Codec<Quorvel::Data::NestedParamList> {
    static constexpr bool kInPlace = true;
    static void Write(Writer& w, const Quorvel::Data::NestedParamList& list);
    static void Read(Reader& r, JsonIn& in, Quorvel::Data::NestedParamList& list);
};

} // namespace Engine::Serial
