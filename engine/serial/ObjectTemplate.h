#pragma once
// A run of objects that documents repeat word for word (every animatable parameter's default
// influence settings): written from its text with fresh ids, and recognised when read, so the
// objects are made only when something asks for them. Only text exactly as a writer gives it
// (ids consecutive, no white space) is recognised; any other form is read member by member.
#include "engine/serial/Context.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Serial {

class ObjectTemplate {
public:
    // `text` is one value as a fresh Writer wrote it: its "$id"s are 1, 2, ... in order.
    explicit ObjectTemplate(std::string_view text);

    // Number of objects (ids) the text holds.
    int Count() const { return static_cast<int>(pieces_.size()) - 1; }

    // Writes the text with ids handed out by `w`, as writing the objects would.
    void Write(Writer& w) const;

    // When the value at hand is this text (with any first id, the rest following it), takes
    // it, leaves its ids to `make(owner)` (called if a "$ref" names one of them) and gives true.
    // Otherwise leaves the reader where it stands and gives false.
    bool Read(Reader& r, JsonIn& in, Object& owner, DeferredMaker make) const;

    // The length of the text at the start of `text` when it is this template, else 0; `firstId`
    // takes the first object's id.
    size_t Match(std::string_view text, int& firstId) const;

private:
    std::vector<std::string> pieces_; // the text around the ids' digits
};

} // namespace Engine::Serial
