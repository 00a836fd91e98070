#include "engine/serial/TypeInfo.h"

#include "engine/base/Text.h"
#include "engine/serial/Context.h"
#include "engine/serial/Json.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace Engine::Serial {

namespace {

struct RegistryData {
    std::mutex mutex;
    std::unordered_map<std::string, const TypeInfo*> byName;
};

RegistryData& registry() {
    static RegistryData* r = new RegistryData();
    return *r;
}

} // namespace

const TypeInfo& Object::StaticType() {
    static TypeInfo type("Engine.Serial.Object", nullptr, nullptr);
    return type;
}

const TypeInfo& Object::GetTypeInfo() const { return StaticType(); }

Object::Object(const Object& other)
    : carried_(other.carried_ ? std::make_unique<CarriedTable>(*other.carried_) : nullptr),
      writeEpoch_(other.writeEpoch_), writeId_(other.writeId_) {}

Object& Object::operator=(const Object& other) {
    if (this != &other) {
        carried_ = other.carried_ ? std::make_unique<CarriedTable>(*other.carried_) : nullptr;
        writeEpoch_ = other.writeEpoch_;
        writeId_ = other.writeId_;
    }
    return *this;
}

const CarriedList* Object::Carried(std::string_view member) const {
    if (!carried_) return nullptr;
    for (auto& [name, list] : *carried_)
        if (name == member) return &list;
    return nullptr;
}

void Object::SetCarried(const std::string& member, CarriedList list) {
    if (!carried_) carried_ = std::make_unique<CarriedTable>();
    for (auto& [name, existing] : *carried_)
        if (name == member) {
            existing = std::move(list);
            return;
        }
    carried_->emplace_back(member, std::move(list));
}

TypeInfo::TypeInfo(std::string name, const TypeInfo* base, Factory factory)
    : name_(std::move(name)), base_(base), factory_(std::move(factory)) {
    AppendEscaped(typeTag_, name_ + ", " + kAssemblyName);
    Registry::Add(*this);
}

std::string TypeInfo::ShortName() const {
    auto dot = name_.rfind('.');
    return dot == std::string::npos ? name_ : name_.substr(dot + 1);
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == &other) return true;
    return false;
}

void TypeInfo::AddMember(Member m) {
    m.key.clear();
    AppendEscaped(m.key, m.name);
    m.key.push_back(':');
    own_.push_back(std::move(m));
    built_ = false;
}

void TypeInfo::BuildTable() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base_) chain.push_back(t);
    std::reverse(chain.begin(), chain.end());
    all_.clear();
    byName_.clear();
    byLowerName_.clear();
    for (bool properties : {false, true})
        for (const TypeInfo* t : chain)
            for (const Member& m : t->own_)
                if (m.isProperty == properties) all_.push_back(&m);
    for (const Member* m : all_) {
        byName_[m->name] = m; // a derived member of the same name wins
        byLowerName_[LowerAscii(m->name)] = m;
    }
    built_ = true;
}

const std::vector<const Member*>& TypeInfo::AllMembers() const {
    if (!built_) BuildTable();
    return all_;
}

const Member* TypeInfo::FindMember(std::string_view name) const {
    if (!built_) BuildTable();
    if (auto it = byName_.find(std::string(name)); it != byName_.end()) return it->second;
    if (auto it = byLowerName_.find(LowerAscii(std::string(name))); it != byLowerName_.end()) return it->second;
    return nullptr;
}

const std::vector<std::optional<std::string>>& TypeInfo::DefaultTexts() const {
    std::call_once(defaultsOnce_, [this] {
        const auto& members = AllMembers();
        defaults_.assign(members.size(), std::nullopt);
        std::shared_ptr<Object> proto;
        try {
            proto = Create();
        } catch (const std::exception& e) {
            Log::Error("serializer: no default object of " + name_ + ": " + e.what());
        }
        if (!proto) return;
        for (size_t i = 0; i < members.size(); ++i) {
            const Member& m = *members[i];
            try {
                if (m.isNull && m.isNull(*proto)) continue; // a null default: any value is written
                Writer w;
                m.write(w, *proto);
                const std::string& text = w.Json().Str();
                if (text.find("\"$id\"") != std::string::npos || text.find("\"$ref\"") != std::string::npos) continue;
                defaults_[i] = text;
            } catch (const std::exception&) {
                // no default text: the member is always written
            }
        }
        // A property may be left out only if setting its default changes nothing the
        // constructor made (a setter that also fills a field must always be written).
        auto textOf = [](const Member& m, const Object& o) -> std::optional<std::string> {
            if (m.isNull && m.isNull(o)) return std::nullopt;
            Writer w;
            m.write(w, o);
            return w.Json().Str();
        };
        for (size_t i = 0; i < members.size(); ++i) {
            if (!members[i]->isProperty || !defaults_[i]) continue;
            try {
                std::shared_ptr<Object> set = Create();
                Reader r;
                JsonIn in(*defaults_[i]);
                members[i]->read(r, in, *set);
                r.Finish();
                for (const Member* other : members)
                    if (textOf(*other, *set) != textOf(*other, *proto)) {
                        defaults_[i].reset();
                        break;
                    }
            } catch (const std::exception&) {
                defaults_[i].reset();
            }
        }
    });
    return defaults_;
}

void Registry::Add(const TypeInfo& type) {
    RegistryData& r = registry();
    std::lock_guard lock(r.mutex);
    auto [it, added] = r.byName.emplace(type.Name(), &type);
    if (!added && it->second != &type) Log::Error("serializer: class registered twice: " + type.Name());
}

const TypeInfo* Registry::Find(std::string_view name) {
    std::string key(StripAssembly(name));
    RegistryData& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(key);
    return it == r.byName.end() ? nullptr : it->second;
}

std::string_view StripAssembly(std::string_view typeName) {
    auto comma = typeName.find(',');
    if (comma != std::string_view::npos) typeName = typeName.substr(0, comma);
    while (!typeName.empty() && std::isspace(static_cast<unsigned char>(typeName.front()))) typeName.remove_prefix(1);
    while (!typeName.empty() && std::isspace(static_cast<unsigned char>(typeName.back()))) typeName.remove_suffix(1);
    return typeName;
}

} // namespace Engine::Serial
