#pragma once
// Declaring a stored class's members, once, in its .cpp:
//
//   // header, inside the class:
//   QV_SERIAL_CLASS(PFloat)
//   // .cpp, inside the class's namespace:
//   QV_SERIAL_REGISTER(PFloat, "Quorvel.Data.PFloat", AnimParam) {
//       b.Field("OriMINIValue", &PFloat::OriMINIValue);   // fields in declaration order
//       b.Property<std::string>("MINIGroup", getter, setter); // properties (written after all fields)
//   }
//
// Members not listed are not stored. Abstract classes get no factory and need "$type" in files.
// A class is in the registry (so "$type" finds it) once its StaticType() has run: each folder's
// one registration function (RegisterModelTypes, RegisterPropTypes, ...) calls it for every
// stored class of the folder, before any thread serializes.
#include "engine/serial/Codec.h"

#include <functional>
#include <type_traits>

namespace Engine::Serial {

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(TypeInfo& type) : type_(type) {}

    // A data member. Raw pointers to stored classes are non-owning back references.
    template <class V>
    ClassBuilder& Field(const char* name, V T::*member) {
        Member m;
        m.name = name;
        m.isNull = [member](const Object& o) { return CodecIsNull(static_cast<const T&>(o).*member); };
        m.write = [member](Writer& w, const Object& o) { Codec<V>::Write(w, static_cast<const T&>(o).*member); };
        m.read = [member](Reader& r, JsonIn& j, Object& o) {
            T& self = static_cast<T&>(o);
            if constexpr (ReadsInPlace<V>) {
                Codec<V>::Read(r, j, self.*member);
            } else if constexpr (std::is_pointer_v<V>) {
                V value = nullptr;
                Codec<V>::Read(r, j, value);
                self.*member = value;
                if (value) r.TrackBackRef(&o, static_cast<Object*>(value), [&self, member] { self.*member = nullptr; });
            } else {
                V value{};
                Codec<V>::Read(r, j, value);
                self.*member = std::move(value);
            }
        };
        type_.AddMember(std::move(m));
        return *this;
    }

    // A slot whose declared class is known only by name (it lives in a subsystem built later):
    // resolved through the registry on first use, Object when not registered.
    ClassBuilder& FieldAs(const char* name, std::shared_ptr<Object> T::*member, std::string declared) {
        Member m;
        m.name = name;
        m.isNull = [member](const Object& o) { return !(static_cast<const T&>(o).*member); };
        m.write = [member, declared](Writer& w, const Object& o) {
            w.WriteObject(*(static_cast<const T&>(o).*member), Resolve(declared));
        };
        m.read = [member, declared](Reader& r, JsonIn& j, Object& o) {
            static_cast<T&>(o).*member = r.ReadObject(j, Resolve(declared));
        };
        type_.AddMember(std::move(m));
        return *this;
    }
    ClassBuilder& FieldAs(const char* name, Object* T::*member, std::string declared) {
        Member m;
        m.name = name;
        m.isNull = [member](const Object& o) { return !(static_cast<const T&>(o).*member); };
        m.write = [member, declared](Writer& w, const Object& o) {
            w.WriteBackRef(*(static_cast<const T&>(o).*member), Resolve(declared));
        };
        m.read = [member, declared](Reader& r, JsonIn& j, Object& o) {
            T& self = static_cast<T&>(o);
            Object* value = r.ReadBackRef(j, Resolve(declared));
            self.*member = value;
            if (value) r.TrackBackRef(&o, value, [&self, member] { self.*member = nullptr; });
        };
        type_.AddMember(std::move(m));
        return *this;
    }

    // A property: read through `get` when writing, applied through `set` when reading, in
    // document order (so after the fields it depends on).
    template <class V>
    ClassBuilder& Property(const char* name, std::function<V(const T&)> get, std::function<void(T&, V)> set) {
        Member m;
        m.name = name;
        m.isProperty = true;
        m.isNull = [get](const Object& o) { return CodecIsNull(get(static_cast<const T&>(o))); };
        m.write = [get](Writer& w, const Object& o) { Codec<V>::Write(w, get(static_cast<const T&>(o))); };
        m.read = [set](Reader& r, JsonIn& j, Object& o) {
            V value{};
            Codec<V>::Read(r, j, value);
            set(static_cast<T&>(o), std::move(value));
        };
        type_.AddMember(std::move(m));
        return *this;
    }

    // Marks the member added last: written even when it holds the constructor's value (lists
    // that other readers do not make themselves).
    ClassBuilder& Keep() {
        type_.LastMember().keep = true;
        return *this;
    }
    // Marks the member added last: left out of files because every reader overwrites it
    // (caches, back references restored after reading); copies still carry it.
    ClassBuilder& Transient() {
        type_.LastMember().transient = true;
        return *this;
    }

private:
    static const TypeInfo& Resolve(const std::string& name) {
        const TypeInfo* t = Registry::Find(name);
        return t ? *t : Object::StaticType();
    }
    TypeInfo& type_;
};

template <class T, class Base>
const TypeInfo& DefineType(const char* name, void (*describe)(ClassBuilder<T>&)) {
    static_assert(std::is_base_of_v<Base, T>, "the registered base must be a base class");
    TypeInfo::Factory factory;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        factory = [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
    auto* type = new TypeInfo(name, &Base::StaticType(), std::move(factory)); // lives for the process
    ClassBuilder<T> builder(*type);
    describe(builder);
    (void)type->AllMembers(); // build the member table now, before any thread serializes
    return *type;
}

} // namespace Engine::Serial

#define QV_SERIAL_CLASS(Class)                             \
public:                                                    \
    static const ::Engine::Serial::TypeInfo& StaticType(); \
    const ::Engine::Serial::TypeInfo& GetTypeInfo() const override { return StaticType(); }

#define QV_SERIAL_REGISTER(Class, QualifiedName, BaseClass)                                     \
    static void QvDescribe_##Class(::Engine::Serial::ClassBuilder<Class>& b);                   \
    const ::Engine::Serial::TypeInfo& Class::StaticType() {                                     \
        static const ::Engine::Serial::TypeInfo& type =                                         \
            ::Engine::Serial::DefineType<Class, BaseClass>(QualifiedName, &QvDescribe_##Class); \
        return type;                                                                            \
    }                                                                                           \
    static void QvDescribe_##Class([[maybe_unused]] ::Engine::Serial::ClassBuilder<Class>& b)
