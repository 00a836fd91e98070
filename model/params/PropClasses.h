#pragma once
// How to build a fresh prop of each stored class on a layer: the ranges, clamps and defaults its
// constructor defines are the ones a prop read from a file is held to, whatever the file stores.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace Quorvel::Logic {
class Node;
} // namespace Quorvel::Logic

namespace Quorvel::Data {

class NData;

class PropClasses {
public:
    using Make = std::function<std::shared_ptr<NData>(Logic::Node*)>;

    // Registers `make` under a class's qualified name; registering again replaces it.
    static void Add(const std::string& typeName, Make make);
    // A prop class with a layer constructor, by its own name; other classes are passed by.
    template <class T>
    static void Add() {
        if constexpr (std::is_base_of_v<NData, T> && !std::is_abstract_v<T> && std::is_constructible_v<T, Logic::Node*>)
            Add(T::StaticType().Name(), [](Logic::Node* node) { return std::make_shared<T>(node); });
    }
    // A fresh prop of `stored`'s class on its layer; null when the class is not registered.
    static std::shared_ptr<NData> Fresh(const NData& stored, Logic::Node* node);
};

} // namespace Quorvel::Data
