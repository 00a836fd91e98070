#include "StandInModels.h"
#include "vision/infer/InferenceRuntime.h"
#include "vision/infer/OnnxGraphInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace Quorvel::Data;

namespace {

std::string Model(const std::string& rel) { return QvTest::AppAssets() + "/" + rel + ".onnx"; }

TEST(InferenceRuntime, ReadsInputsInOrderAndRunsByPosition) {
    ASSERT_FALSE(QvTest::AppAssets().empty());
    std::string error;
    auto decoder = InferenceRuntime::Main().Load(Model("SAM2/prompt_encoder_v1"), error);
    ASSERT_TRUE(decoder) << error;
    ASSERT_EQ(decoder->Inputs().size(), 4u);
    EXPECT_EQ(decoder->Inputs()[0].Name, "point_coords");
    EXPECT_EQ(decoder->Inputs()[1].ElemType, 6); // int32 labels
    EXPECT_EQ(decoder->Inputs()[2].Shape, (std::vector<std::int64_t>{1, 128, 128}));
    // The -1 marks an axis whose length is open: the run below passes two points there, as {1, 2,
    // 2}.
    EXPECT_EQ(decoder->FirstInputShape(), (std::vector<std::int64_t>{1, -1, 2}));

    const int coordsShape[] = {1, 2, 2}, labelsShape[] = {1, 2}, maskShape[] = {1, 128, 128}, one[] = {1};
    cv::Mat coords(3, coordsShape, CV_32F, cv::Scalar(100.0f));
    cv::Mat labels(2, labelsShape, CV_32S, cv::Scalar(1));
    cv::Mat mask(3, maskShape, CV_32F, cv::Scalar(2.0f));
    cv::Mat enabled(1, one, CV_32S, cv::Scalar(0));
    std::vector<cv::Mat> out;
    ASSERT_TRUE(
        decoder->Run({coords, labels, mask, enabled}, {"dense_embeddings", "sparse_embeddings", "dense_pe"}, out))
        << decoder->Error();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].size[1], 256);
    EXPECT_NEAR(out[0].ptr<float>()[0], 2.0f, 1e-5f);                // pooled mask x 1
    EXPECT_NEAR(out[1].ptr<float>()[0], 100.0f * 2 * 0.001f, 1e-5f); // coords . 0.001
    EXPECT_NEAR(out[2].ptr<float>()[0], 0.05f, 1e-6f);

    // A wrong input count and an unknown output name fail with the model's name.
    EXPECT_FALSE(decoder->Run({coords}, {}, out));
    // A failed run reports through Error(), whereas a failed Load fills the caller's string.
    EXPECT_NE(decoder->Error().find("prompt_encoder_v1"), std::string::npos);
    EXPECT_FALSE(decoder->Run({coords, labels, mask, enabled}, {"nope"}, out));
    EXPECT_NE(decoder->Error().find("nope"), std::string::npos);
}

TEST(InferenceRuntime, RefusesModelsItCannotRunWithTheModelAndOperatorNamed) {
    const std::string dir = QvTest::AppAssets() + "/bad";
    ASSERT_TRUE(QvTest::WriteModels(dir, "unsupported"));
    { std::ofstream(dir + "/truncated.onnx", std::ios::binary) << std::string("\x3a\xff\xff\x01", 4); }
    // Not regular files, or too large to read: refused without reading (a FIFO would block open()).
    std::filesystem::remove(dir + "/fifo.onnx");
    // mkfifo fails when the path already exists, so a pipe left by an earlier run has to be
    // removed first.
    ASSERT_EQ(::mkfifo((dir + "/fifo.onnx").c_str(), 0600), 0);
    std::filesystem::create_directories(dir + "/folder.onnx");
    { std::ofstream(dir + "/huge.onnx", std::ios::binary) << "x"; }
    // The block above closes the one-byte file before it is resized. One byte over the limit is
    // the smallest size that counts as too large.
    std::filesystem::resize_file(dir + "/huge.onnx", OnnxGraphInfo::kMaxFileBytes + 1); // sparse
    struct Case {
        const char* file;
        // Every piece must occur in the error: the model's name first, then the operator or the
        // reason.
        std::vector<std::string> inMessage;
    } cases[] = {
        {"gelu_model", {"gelu_model", "Gelu"}},
        {"split_model", {"split_model", "Split"}}, // OpenCV would split 1+3 as 2+2
        {"truncated", {"truncated", "not a readable model"}},
        {"missing", {"missing", "cannot open"}},
        {"fifo", {"fifo", "not a regular file"}},
        {"folder", {"folder", "not a regular file"}},
        {"huge", {"huge", "more than the"}},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so a message from one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(InferenceRuntime::Main().Load(dir + "/" + c.file + ".onnx", error)) << c.file;
        for (const auto& piece : c.inMessage)
            EXPECT_NE(error.find(piece), std::string::npos) << c.file << ": " << error;
    }
}

} // namespace
