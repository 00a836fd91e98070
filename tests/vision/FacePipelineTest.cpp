#include "StandInModels.h"
#include "vision/face/FacePipeline.h"

#include <gtest/gtest.h>

using namespace Quorvel::Data;

namespace {

// A 256 x 256 black image with a white 16 x 16 block per face at the given cells of the
// detector's 16 x 16 grid (cell x, cell y counted from the top left of the upright picture). The
// image is stored bottom row first, as the pipeline takes it.
cv::Mat Faces(std::vector<cv::Point> cells) {
    cv::Mat upright(256, 256, CV_8UC3, cv::Scalar(0, 0, 0));
    for (auto c : cells) upright(cv::Rect(c.x * 16, c.y * 16, 16, 16)).setTo(cv::Scalar(255, 255, 255));
    cv::Mat stored;
    cv::flip(upright, stored, 0);
    return stored;
}

glm::vec2 CellCentre(cv::Point c) { return {(c.x + 0.5f) / 16.0f, 1.0f - (c.y + 0.5f) / 16.0f}; }

class FacePipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(QvTest::AppAssets().empty());
        ASSERT_TRUE(FacePipeline::IsAppAssetsDownloaded());
        pipeline_ = std::make_unique<FacePipeline>();
        ASSERT_TRUE(pipeline_->Valid()) << pipeline_->Error();
    }
    std::unique_ptr<FacePipeline> pipeline_;
};

TEST_F(FacePipelineTest, DeliversTheSmoothedLandmarksOfTheChosenFace) {
    const cv::Point face(5, 9);
    const cv::Mat image = Faces({face});
    for (int run = 0; run < 3; ++run) pipeline_->ProcessImage(image, nullptr, 0, false);
    EXPECT_EQ(pipeline_->Frames, 3);
    ASSERT_EQ(pipeline_->Detector().Detections().size(), 1u);
    const auto& d = pipeline_->Detector().Detections()[0];
    EXPECT_NEAR(d.center.x, CellCentre(face).x, 1e-4f);
    EXPECT_NEAR(d.center.y, CellCentre(face).y, 1e-4f);
    EXPECT_GT(d.nose.y, d.mouth.y); // upright: the nose above the mouth

    const auto& v = pipeline_->RefinedFaceVertexBuffer();
    ASSERT_GE(v.size(), 468u);
    // The stand-in's landmarks are a grid centred on its crop; the crop is centred on the face.
    glm::vec2 mean(0.0f);
    for (int i = 0; i < 468; ++i) {
        mean += glm::vec2(v[static_cast<size_t>(i)]) / 468.0f;
        EXPECT_LT(glm::length(glm::vec2(v[static_cast<size_t>(i)]) - CellCentre(face)), 0.2f) << i;
    }
    EXPECT_LT(glm::length(mean - CellCentre(face)), 0.01f);
    EXPECT_GT(v[168].y, v[13].y); // between the eyes above the upper lip
    EXPECT_EQ(pipeline_->EyeRuns(), 0);
}

TEST_F(FacePipelineTest, FallsBackToTheFirstFaceAndWritesOnlyTheThumbnailsItHas) {
    std::vector<cv::Mat> thumbnails(3);
    pipeline_->ProcessImage(Faces({{3, 3}, {12, 12}}), &thumbnails, 5, true);
    ASSERT_EQ(pipeline_->Detector().Detections().size(), 2u);
    EXPECT_FALSE(thumbnails[0].empty());
    EXPECT_FALSE(thumbnails[1].empty());
    EXPECT_TRUE(thumbnails[2].empty());
    EXPECT_EQ(thumbnails[0].cols, 256);
    EXPECT_GT(cv::mean(thumbnails[0])[0], 10.0); // a face in it
    EXPECT_EQ(pipeline_->EyeRuns(), 1);
    // The tracked face is detection 0.
    const glm::vec2 tracked = pipeline_->Face().FilteredBox().Center();
    const glm::vec2 first = pipeline_->Detector().Detections()[0].center;
    EXPECT_LT(glm::length(tracked - first), 0.05f);

    // An image without a face leaves the landmarks as they were.
    const auto before = pipeline_->RefinedFaceVertexBuffer();
    pipeline_->ProcessImage(Faces({}), &thumbnails, 0, false);
    EXPECT_TRUE(pipeline_->Detector().Detections().empty());
    EXPECT_EQ(pipeline_->RefinedFaceVertexBuffer(), before);
    EXPECT_EQ(pipeline_->Frames, 2);
}

} // namespace
