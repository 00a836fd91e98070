// Table values beyond what the half-float table can hold never reach a table: the look-up
// table prop's reader refuses the file, the grading prop's takes that value and the rest of its
// row as zeros and names the line.
#include "core/TempDir.h"
#include "media/QVFile.h"
#include "props/colour/DataColorGrading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using Quorvel::Data::DataColorGrading;
using Quorvel::Native::QVFile;

TEST(CubeValueLimits, HugeOrNonFiniteValuesNeverReachATable) {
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
        std::vector<int> zeroed;
        EXPECT_TRUE(DataColorGrading::ReadCubeTable(text, size, rgb, &zeroed)) << c.value;
        ASSERT_EQ(rgb.size(), 24u) << c.value;
        EXPECT_EQ(rgb[22], c.accepted ? std::stof(c.value) : 0.0f) << c.value;
        EXPECT_EQ(zeroed, c.accepted ? std::vector<int>{} : std::vector<int>{8}) << c.value;
        const std::string file = dir.File("t.cube");
        std::ofstream(file, std::ios::trunc) << text;
        std::vector<glm::vec4> table;
        EXPECT_EQ(QVFile::ParseCubeFile(file, table, size), c.accepted) << c.value;
        EXPECT_EQ(table.size(), c.accepted ? 8u : 0u) << c.value;
    }
}
