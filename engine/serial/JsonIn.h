#pragma once
// A pull reader over a JSON document that builds no tree: the serializer asks for the value it
// expects where it stands, and whatever it does not ask for is skipped. Numbers keep their
// source text so floats are read back exactly. A document that is not well-formed JSON raises
// JsonSyntaxError, which ends the whole read; everything else is the caller's to judge.
#include "engine/serial/Json.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine::Serial {

class JsonSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonIn {
public:
    using Kind = JsonValue::Kind;

    // Reads `text` (copied into the parser's padded buffer). Throws JsonSyntaxError when the
    // document cannot even begin (empty, not UTF-8, unbalanced).
    explicit JsonIn(std::string_view text);
    ~JsonIn();
    JsonIn(const JsonIn&) = delete;
    JsonIn& operator=(const JsonIn&) = delete;

    // The kind of the value at hand, without taking it. Numbers are Int, UInt (above the
    // signed range) or Float (written with a fraction or an exponent).
    Kind Peek();
    bool GetBool();
    int64_t GetInt();
    uint64_t GetUInt();
    // Any number as written in the document.
    std::string_view NumberText();
    // Unescaped; valid until this reader is destroyed.
    std::string_view GetString();

    // Enters the object at hand; NextKey then moves to each member in turn (the value at hand
    // becomes the member's) and gives false after the last one, leaving the object unless
    // `leave` is false (then EndObject or LeaveObject leaves it). A member whose value was not
    // taken, or only partly, is skipped.
    void BeginObject();
    bool NextKey(std::string_view& key, bool leave = true);
    void EndObject();
    // Enters the array at hand; NextItem moves to each element, false after the last.
    void BeginArray();
    bool NextItem();

    // Takes the value at hand whatever it is, checking that it is well-formed JSON (values
    // nobody takes are otherwise passed over without a full check).
    void Skip();

    // Back to the first member of the innermost open object.
    void RewindObject();
    // Leaves the innermost open object (wherever in it the reader stands, even at its end) and
    // gives its whole text as written.
    std::string_view LeaveObject();

    // Open containers; Unwind(d) abandons those above `d` after a value failed half-way (the
    // rest of it is skipped by the next NextKey or NextItem).
    size_t Depth() const;
    void Unwind(size_t depth);

    // The document's text from the start of the value at hand to its end (nothing is taken).
    std::string_view TextFromHere();
    // Takes the array or object at hand without looking into it and gives its text as written.
    // Only for text the caller has already checked for what it must be.
    std::string_view TakeRaw();

    // The value at hand as a document tree (for small values that are kept as data).
    void ReadDom(JsonValue& out);
    // True when nothing but white space follows the root value.
    bool AtEnd();

    // Where the reader stands, for messages.
    std::string Where();

private:
    Kind PeekNew();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Engine::Serial
