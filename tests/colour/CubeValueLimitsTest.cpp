// Table values beyond what the half-float table can hold are refused by both .cube readers.
#include "core/TempDir.h"
#include "media/QVFile.h"
#include "props/colour/DataColorGrading.h"

#include <gtest/gtest.h>

#include <fstream>

using Quorvel::Data::DataColorGrading;
using Quorvel::Native::QVFile;

TEST(CubeValueLimits, HugeOrNonFiniteRowsAreRefusedByBothReaders) {
    struct Case {
        const char* value;
        bool accepted;
    };
    TempDir dir;
    for (const Case& c : {Case{"1e30", false}, Case{"-7e4", false}, Case{"65505", false}, Case{"1e39", false},
                          Case{"inf", false}, Case{"nan", false}, Case{"65504", true}, Case{"-2.5", true}}) {
        std::string text = "LUT_3D_SIZE 2\n";
        for (int i = 0; i < 7; ++i) text += "0 0.5 1\n";
        text += std::string("1 ") + c.value + " 0\n";
        int size = -1;
        std::vector<float> rgb;
        EXPECT_EQ(DataColorGrading::ReadCubeTable(text, size, rgb), c.accepted) << c.value;
        EXPECT_EQ(rgb.size(), c.accepted ? 24u : 0u) << c.value;
        const std::string file = dir.File("t.cube");
        std::ofstream(file, std::ios::trunc) << text;
        std::vector<glm::vec4> table;
        EXPECT_EQ(QVFile::ParseCubeFile(file, table, size), c.accepted) << c.value;
        EXPECT_EQ(table.size(), c.accepted ? 8u : 0u) << c.value;
    }
}
