#pragma once
// Run-time class descriptions for the serializer: every stored class derives from Object and
// has one TypeInfo with its qualified name ("Quorvel.Data.PFloat"), its base, a factory (none
// for abstract classes) and its member table in declaration order, fields apart from
// properties. The registry resolves "$type" names.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine::Serial {

class TypeInfo;
class Writer;
class Reader;
class JsonIn;

class Object;

// A list element this build could not read (a class it does not know, for example from a newer
// version), kept as written and written back at its place.
struct CarriedItem {
    size_t index = 0; // position in its list among the elements that were read
    std::string json;
    // "$ref" ids in `json` naming objects outside it, and those objects: they keep these ids
    // when the document is written again, so the kept text stays true.
    std::vector<std::pair<int, std::weak_ptr<Object>>> outside;
};
using CarriedList = std::vector<CarriedItem>;

// Base of every class the serializer stores by reference.
class Object {
public:
    Object() = default;
    // A copy holds its own copy of the kept elements.
    Object(const Object& other);
    Object& operator=(const Object& other);
    Object(Object&&) noexcept = default;
    Object& operator=(Object&&) noexcept = default;
    virtual ~Object() = default;
    virtual const TypeInfo& GetTypeInfo() const;
    static const TypeInfo& StaticType();

    // The kept elements of this object's list member `member` (null when none).
    const CarriedList* Carried(std::string_view member) const;
    void SetCarried(const std::string& member, CarriedList list);
    bool HasCarried() const { return carried_ && !carried_->empty(); }

private:
    friend class Writer;
    using CarriedTable = std::vector<std::pair<std::string, CarriedList>>;
    std::unique_ptr<CarriedTable> carried_; // rare: only objects read with elements this build cannot read
    // The id this object got in the document being written, valid while writeEpoch_ names that
    // writer (a lookup without a table; documents are written on one thread at a time).
    mutable uint64_t writeEpoch_ = 0;
    mutable int writeId_ = 0;
};

struct Member {
    std::string name;
    std::string key; // the name as a JSON key with its colon, made once
    bool isProperty = false;
    // Written even when it holds what the constructor gives (lists other readers do not make).
    bool keep = false;
    // Left out of files (kept in copies): every reader overwrites it after reading.
    bool transient = false;
    // True when the member holds nothing (null pointer, absent optional): it is then not written.
    std::function<bool(const Object&)> isNull;
    std::function<void(Writer&, const Object&)> write;
    std::function<void(Reader&, JsonIn&, Object&)> read;
};

class TypeInfo {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    TypeInfo(std::string name, const TypeInfo* base, Factory factory);

    // Qualified name without assembly, e.g. "Quorvel.Data.DataTransform".
    const std::string& Name() const { return name_; }
    // The last part of the name ("DataTransform").
    std::string ShortName() const;
    const TypeInfo* Base() const { return base_; }
    bool IsAbstract() const { return !factory_; }
    // "$type"'s value for this class, as JSON text ("\"Quorvel.Data.PFloat, Assembly-CSharp\"").
    const std::string& TypeTag() const { return typeTag_; }
    std::shared_ptr<Object> Create() const { return factory_ ? factory_() : nullptr; }

    // This class or one derived from `other`.
    bool IsA(const TypeInfo& other) const;

    void AddMember(Member m);
    // The member added last (for the builder's marks).
    Member& LastMember() { return own_.back(); }

    // Per member of AllMembers(), the JSON text of its value in an object made by this class's
    // constructor, where that text holds no object reference: a member writing the same text
    // is left out of files. Made once, on first use.
    const std::vector<std::optional<std::string>>& DefaultTexts() const;

    // Every member, base classes first: all fields, then all properties.
    const std::vector<const Member*>& AllMembers() const;
    // By exact name, falling back to a case-insensitive match; null when unknown.
    const Member* FindMember(std::string_view name) const;

private:
    void BuildTable() const;
    std::string name_;
    std::string typeTag_;
    const TypeInfo* base_;
    Factory factory_;
    std::vector<Member> own_;
    mutable bool built_ = false;
    mutable std::vector<const Member*> all_;
    mutable std::unordered_map<std::string, const Member*> byName_;
    mutable std::unordered_map<std::string, const Member*> byLowerName_;
    mutable std::once_flag defaultsOnce_;
    mutable std::vector<std::optional<std::string>> defaults_;
};

class Registry {
public:
    // Registers a class under its qualified name; a second class with the same name is an error
    // (logged; the first stays).
    static void Add(const TypeInfo& type);
    // By qualified name; an assembly part after "," is ignored. Null when unknown.
    static const TypeInfo* Find(std::string_view name);
};

// Strips ", Assembly" and surrounding blanks from a "$type" text.
std::string_view StripAssembly(std::string_view typeName);

// The assembly name written after every "$type".
inline constexpr const char* kAssemblyName = "Assembly-CSharp";

} // namespace Engine::Serial
