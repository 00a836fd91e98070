// The two .cube readers: the native one (a file) and the colour-grading prop's (the text it stores).
#include "fuzz/FuzzSupport.h"
#include "media/QVFile.h"
#include "props/colour/DataColorGrading.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QvFuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = QvFuzz::WriteInput("in.cube", data, size);
    std::vector<glm::vec4> table;
    int n = 0;
    // Rejected input is a normal outcome; only an accepted table of the wrong size aborts. With n
    // = 2 it must hold 8 entries.
    if (Quorvel::Native::QVFile::ParseCubeFile(file.string(), table, n) && table.size() != size_t(n) * n * n)
        std::abort();
    std::vector<float> rgb;
    // The explicit size lets zero bytes inside the input reach the reader.
    if (Quorvel::Data::DataColorGrading::ReadCubeTable(std::string(reinterpret_cast<const char*>(data), size), n,
                                                       rgb)) {
        // Three separate floats per entry here, so n = 2 needs 24.
        if (rgb.size() != size_t(n) * n * n * 3) std::abort();
        for (float v : rgb)
            if (!std::isfinite(v)) std::abort();
    }
    return 0;
}
