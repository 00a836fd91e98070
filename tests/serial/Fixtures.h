#pragma once
// Small stored classes that exercise every kind of member the serializer handles.
#include "engine/serial/Serializer.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <vector>

namespace QvTest {

using namespace Engine::Serial;

class Shelf;

class Item : public Object {
    QV_SERIAL_CLASS(Item)
    std::string Name;
    float Weight = 1;
    Shelf* Owner = nullptr;     // back reference
    std::shared_ptr<Item> Next; // owning
};

class Tool : public Item {
    QV_SERIAL_CLASS(Tool)
    int Uses = 0;
};

class Gadget : public Object { // not an Item: must never land in an Item slot
    QV_SERIAL_CLASS(Gadget)
    int Power = 0;
};

class Part : public Object { // abstract: files must name a concrete class
    QV_SERIAL_CLASS(Part)
    virtual int Size() const = 0;
};

class Bolt : public Part {
    QV_SERIAL_CLASS(Bolt)
    int Length = 0;
    int Size() const override { return Length; }
};

enum class Kind { Plain = 0, Fancy = 2 };

class Shelf : public Object {
    QV_SERIAL_CLASS(Shelf)
    std::vector<std::shared_ptr<Item>> Items;
    std::shared_ptr<Item> Favourite;
    std::shared_ptr<Part> Spare;
    OrderedMap<std::string, std::shared_ptr<Item>> ByKey;
    std::optional<std::string> Note;
    std::optional<Version> Ver;
    float F = 0;
    double D = 0;
    int Count = 0;
    Kind kind = Kind::Plain;
    std::vector<int> Ints;
    glm::vec2 Pos{0, 0};
    // Property: written after every field; records the Count it saw when it was applied.
    int CountSeenByProperty = -1;
};

class ToolShelf : public Shelf {
    QV_SERIAL_CLASS(ToolShelf)
    bool Locked = false;
};

// The classes above, so that documents can name them before one is written.
void RegisterTypes();

} // namespace QvTest
