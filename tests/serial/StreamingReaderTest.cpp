// The reader streams over the text: these cases pin down that it reads what a reader with the
// whole document at hand would, wherever "$id", "$type" and "$ref" stand, and that a document
// that is not JSON gives no object at all.
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace QvTest;
using namespace Engine::Serial;

namespace {

// The canonical text of a read shelf, to compare readings of differently ordered documents.
std::string Canonical(std::string_view doc) {
    RegisterTypes();
    std::string error;
    auto shelf = Deserialize<Shelf>(doc, &error);
    EXPECT_TRUE(shelf) << doc << ": " << error;
    return shelf ? Serialize(*shelf) : std::string();
}

} // namespace

TEST(StreamingReader, DollarMembersAreTakenWhereverTheyStand) {
    struct Case {
        const char* firstAsWritten;
        const char* reordered;
    };
    const Case cases[] = {
        // "$type" after the members it decides about
        {R"({"Items":[{"$id":"2","$type":"Test.Tool","Name":"t","Uses":4}]})",
         R"({"Items":[{"Name":"t","Uses":4,"$type":"Test.Tool","$id":"2"}]})"},
        // "$id" after a member whose descendant refers back to it
        {R"({"$id":"1","Items":[{"$id":"2","Name":"a","Owner":{"$ref":"1"}}],"Count":2})",
         R"({"Items":[{"Name":"a","Owner":{"$ref":"1"},"$id":"2"}],"Count":2,"$id":"1"})"},
        // "$ref" after other members: the reference wins, the rest is ignored
        {R"({"$id":"1","Favourite":{"$id":"2","Name":"f"},"Items":[{"$ref":"2"}]})",
         R"({"$id":"1","Favourite":{"$id":"2","Name":"f"},"Items":[{"Name":"ignored","$ref":"2"}]})"},
        // an abstract slot whose "$type" comes last
        {R"({"Spare":{"$type":"Test.Bolt","Size":3}})", R"({"Spare":{"Size":3,"$type":"Test.Bolt, Assembly-CSharp"}})"},
    };
    for (const Case& c : cases) EXPECT_EQ(Canonical(c.reordered), Canonical(c.firstAsWritten)) << c.reordered;
}

TEST(StreamingReader, ReferencesResolveOnlyToObjectsAlreadyRead) {
    auto back = Deserialize<Shelf>(R"({"Items":[{"$ref":"5"},{"$id":"5","Name":"x"},{"$ref":"5"}]})");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Items.size(), 2u); // the forward reference is dropped with a logged error
    EXPECT_EQ(back->Items[0], back->Items[1]);
    EXPECT_EQ(back->Items[0]->Name, "x");
}

TEST(StreamingReader, DocumentsThatAreNotJsonGiveNoObject) {
    const char* bad[] = {
        R"({"Count":1)",                             // cut short
        R"({"Count":1} {"Count":2})",                // trailing content
        R"({"Count":tru})",                          // bad literal in a member that is read
        R"({"Count":1,"Name":"a)",                   // unterminated string
        R"({"Note":"bad \q escape","Count":1})",     // bad escape in a string that is read
        R"({"Count":01})",                           // leading zero
        R"({"Unknown":[1 2],"Count":1})",            // bad JSON in a member nobody reads
        R"({"Pos":{"x":"no","y":[1 2]},"Count":1})", // and in the rest of a member that failed
        "{\"Name\":\"a\tb\",\"Count\":1}",           // raw control character in a plain string
        "{\"N\x01\":\"a\\\"b\",\"Count\":1}",        // and in a key beside an escaped string
        "",
    };
    for (const char* doc : bad) {
        std::string error;
        EXPECT_EQ(Deserialize<Shelf>(doc, &error), nullptr) << doc;
        EXPECT_FALSE(error.empty()) << doc;
    }
}

TEST(StreamingReader, NumbersAreTheReadersToJudge) {
    RegisterTypes();
    struct Case {
        const char* doc;
        float f;
    } cases[] = {
        {R"({"F":1e400,"Count":2})", INFINITY}, // beyond any double: read as the float's end
        {R"({"F":-1e400,"Count":2})", -INFINITY},
        {R"({"F":0.5,"Note":"a","Count":2}   )", 0.5f}, // white space after the root
    };
    for (const Case& c : cases) {
        std::string error;
        auto shelf = Deserialize<Shelf>(c.doc, &error);
        ASSERT_TRUE(shelf) << c.doc << ": " << error;
        EXPECT_EQ(shelf->Count, 2) << c.doc;
        EXPECT_EQ(shelf->F, c.f) << c.doc;
    }
}

TEST(StreamingReader, EscapedKeysAndStringsAreUnescaped) {
    auto back = Deserialize<Shelf>(R"({"N\u006fte":"a\"b\\c\u00e9\ud83d\ude00\n","Count":2})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Note, std::optional<std::string>("a\"b\\c\xc3\xa9\xf0\x9f\x98\x80\n"));
    EXPECT_EQ(back->Count, 2);
    // Written back, the string escapes only what it must.
    EXPECT_NE(Serialize(*back).find(R"("Note":"a\"b\\c)"), std::string::npos);
}

TEST(StreamingReader, ElementsOfUnknownClassesAreWrittenBackWhereTheyStood) {
    const std::string unknown =
        R"({"$id":"3","$type":"Test.FromTheFuture, Assembly-CSharp","Owner":{"$ref":"1"},"X":[1,{"$id":"4"}]})";
    const std::string doc = R"({"$id":"1","Items":[{"$id":"2","Name":"a"},)" + unknown +
                            R"(,{"$id":"5","Name":"b"}],"Count":1})";
    auto shelf = Deserialize<Shelf>(doc);
    ASSERT_TRUE(shelf);
    ASSERT_EQ(shelf->Items.size(), 2u); // the model holds only what it can read
    // After an edit, the kept element is back in its place, as written, and its ids are not reused.
    shelf->Items[1]->Name = "c";
    const std::string text = Serialize(*shelf);
    EXPECT_EQ(text, R"({"$id":"1","Items":[{"$id":"2","Name":"a"},)" + unknown +
                        R"(,{"$id":"5","Name":"c"}],"ByKey":{"$id":"6"},"Count":1,"Twice":2})");
    auto again = Deserialize<Shelf>(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(Serialize(*again), text);
    // A copy of the object holds its own kept elements: dropping the original's leaves them.
    Shelf copy = *again;
    again->SetCarried("Items", {});
    EXPECT_TRUE(again->Carried("Items")->empty());
    ASSERT_TRUE(copy.HasCarried());
    ASSERT_NE(copy.Carried("Items"), nullptr);
    EXPECT_EQ(copy.Carried("Items")->front().json, unknown);
    Shelf assigned;
    assigned = copy;
    copy.SetCarried("Items", {});
    ASSERT_NE(assigned.Carried("Items"), nullptr);
    EXPECT_EQ(assigned.Carried("Items")->size(), 1u);
}

TEST(StreamingReader, AnIdOfAnySizeNamesItsObject) {
    RegisterTypes();
    std::string many; // enough objects that the ids kept apart come into the range of the others
    for (int id = 2; id <= 6000; ++id) many += ",{\"$id\":\"" + std::to_string(id) + "\",\"Name\":\"n\"}";
    struct Case {
        const char* what;
        std::string doc;
        size_t items;   // read into Items
        size_t same[2]; // two elements that must be one object
        const char* name;
    } cases[] = {
        {"a far id", R"({"Items":[{"$id":"60000000","Name":"far"},{"$ref":"60000000"}]})", 2, {0, 1}, "far"},
        {"the largest plain number",
         R"({"Items":[{"$id":"999999999","Name":"top"},{"$ref":"999999999"}]})",
         2,
         {0, 1},
         "top"},
        {"a far id named once many objects stand below it",
         R"({"Items":[{"$id":"9000","Name":"early"})" + many + R"(,{"$ref":"9000"}]})",
         6001,
         {0, 6000},
         "early"},
        {"a far id taken again after many objects",
         R"({"Items":[{"$id":"9000","Name":"early"})" + many + R"(,{"$id":"9000","Name":"late"},{"$ref":"9000"}]})",
         6002,
         {6000, 6001},
         "late"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto shelf = Deserialize<Shelf>(c.doc, &error);
        ASSERT_TRUE(shelf) << c.what << ": " << error;
        ASSERT_EQ(shelf->Items.size(), c.items) << c.what;
        EXPECT_EQ(shelf->Items[c.same[0]], shelf->Items[c.same[1]]) << c.what;
        EXPECT_EQ(shelf->Items[c.same[1]]->Name, c.name) << c.what;
    }
}

namespace {
// Reads a document with a far id within a quarter gigabyte more than the process has; ends the
// process with 0 when the id names its object.
[[noreturn]] void ReadAFarIdInAQuarterGigabyte() {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    const rlimit lim{limit, limit};
    setrlimit(RLIMIT_AS, &lim);
    auto shelf = Deserialize<Shelf>(R"({"Items":[{"$id":"60000000","Name":"far"},{"$ref":"60000000"}]})");
    std::exit(shelf && shelf->Items.size() == 2 && shelf->Items[0] == shelf->Items[1] ? 0 : 1);
}
} // namespace

TEST(StreamingReader, AFarIdCostsNoMemoryOfItsSize) {
    RegisterTypes();
    // A table of 60 million ids would take about a gigabyte.
    EXPECT_EXIT(ReadAFarIdInAQuarterGigabyte(), ::testing::ExitedWithCode(0), "");
}
