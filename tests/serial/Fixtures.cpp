/*
 * Binds the fixture classes to the type and member names that documents use, and gives tests a
 * call that registers types before any object is written.
 */
#include "Fixtures.h"

namespace QvTest {

QV_SERIAL_REGISTER(Item, "Test.Item", Object) {
    b.Field("Name", &Item::Name).Field("Weight", &Item::Weight).Field("Owner", &Item::Owner).Field("Next", &Item::Next);
}
QV_SERIAL_REGISTER(Tool, "Test.Tool", Item) { b.Field("Uses", &Tool::Uses); }
QV_SERIAL_REGISTER(Gadget, "Test.Gadget", Object) { b.Field("Power", &Gadget::Power); }
QV_SERIAL_REGISTER(Part, "Test.Part", Object) {}
QV_SERIAL_REGISTER(Bolt, "Test.Bolt", Part) { b.Field("Size", &Bolt::Length); }
QV_SERIAL_REGISTER(Shelf, "Test.Shelf", Object) {
    // The order of these calls is the order of the members in written text, which tests compare
    // literally.
    b.Field("Items", &Shelf::Items)
        .Field("Favourite", &Shelf::Favourite)
        .Field("Spare", &Shelf::Spare)
        .Field("ByKey", &Shelf::ByKey)
        .Field("Note", &Shelf::Note)
        .Field("Ver", &Shelf::Ver)
        .Field("F", &Shelf::F)
        .Field("D", &Shelf::D)
        .Field("Count", &Shelf::Count)
        .Field("Kind", &Shelf::kind)
        .Field("Ints", &Shelf::Ints)
        .Field("Pos", &Shelf::Pos);
    // The setter ignores the value read and records Count as it stands, so "Count":5 followed by
    // "Twice":10 records 5.
    b.Property<int>(
        "Twice", [](const Shelf& s) { return s.Count * 2; }, [](Shelf& s, int) { s.CountSeenByProperty = s.Count; });
}
QV_SERIAL_REGISTER(ToolShelf, "Test.ToolShelf", Shelf) { b.Field("Locked", &ToolShelf::Locked); }

// Only the calls matter here, so the returned types are discarded.
void RegisterTypes() {
    (void)Item::StaticType();
    (void)Tool::StaticType();
    (void)Gadget::StaticType();
    (void)Part::StaticType();
    (void)Shelf::StaticType();
    (void)ToolShelf::StaticType();
}

} // namespace QvTest
