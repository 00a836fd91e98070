/*
 * Checks two native services: reading and writing blocks of a file at 64-bit offsets, and passing
 * FFmpeg's log to a callback as whole lines. The file test stores pictures in slots, at slot
 * number times picture size, and reads them back in another order. The log test gives the callback
 * a pointer to a local list, so the callback must be removed before that list goes away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "NativeFixtures.h"
#include "media/native/QVNative.h"

extern "C" {
#include <libavutil/log.h>
}

using namespace QvTest;

TEST(NativeFile, SlotsAtSixtyFourBitOffsetsRoundTrip) {
    const fs::path dir = TempDir("file");
    const std::string path = (dir / "qv_temp_texture_cache.data").string();
    qv_file* f = qv_file_open(path.c_str());
    ASSERT_NE(f, nullptr);
    // One slot is 2764800 bytes, so slot 2000 starts at 5529600000, beyond what 32 bits can hold.
    const int64_t slot = 1280 * 720 * 3;
    std::vector<uint8_t> frame(static_cast<size_t>(slot));
    std::iota(frame.begin(), frame.end(), uint8_t(7));
    // Slot 2000 lies past 4 GiB (sparse on disk).
    for (int64_t k : {int64_t(0), int64_t(3), int64_t(2000)})
        EXPECT_EQ(qv_file_write(f, k * slot, frame.data(), slot), slot);
    std::vector<uint8_t> back(static_cast<size_t>(slot));
    for (int64_t k : {int64_t(3), int64_t(2000), int64_t(0)}) {
        ASSERT_EQ(qv_file_read(f, k * slot, back.data(), slot), slot);
        EXPECT_EQ(back, frame) << "slot " << k;
    }
    // A slot never written between written ones reads as zeros; past the end reads nothing.
    ASSERT_EQ(qv_file_read(f, 1 * slot, back.data(), slot), slot);
    EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(qv_file_read(f, 2001 * slot, back.data(), slot), 0);
    // Slot 2000 is the last, so a read starting 100 bytes into it comes up short and returns what
    // is left, 2764700 bytes.
    EXPECT_EQ(qv_file_read(f, 2000 * slot + 100, back.data(), slot), slot - 100);
    EXPECT_LT(qv_file_read(f, -1, back.data(), slot), 0);
    EXPECT_LT(qv_file_write(f, -1, back.data(), slot), 0);
    qv_file_close(f);

    // Reopening keeps the contents.
    f = qv_file_open(path.c_str());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(qv_file_read(f, 3 * slot, back.data(), slot), slot);
    EXPECT_EQ(back, frame);
    qv_file_close(f);
}

TEST(NativeFile, UnopenableFilesGiveNoHandle) {
    LogCapture log;
    EXPECT_EQ(qv_file_open("/nonexistent-folder/cache.data"), nullptr);
    EXPECT_TRUE(log.Contains("file: cannot open")) << log.All();
    EXPECT_EQ(qv_file_open(""), nullptr);
    EXPECT_LT(qv_file_read(nullptr, 0, nullptr, 0), 0);
    EXPECT_LT(qv_file_write(nullptr, 0, nullptr, 0), 0);
    qv_file_close(nullptr);
}

TEST(NativeLog, WholeLinesAtOrBelowTheLevelReachTheCallback) {
    struct Seen {
        std::vector<std::pair<int, std::string>> lines;
    } seen;
    qv_log_init(
        QV_LOG_WARNING,
        [](int level, const char* line, void* user) { static_cast<Seen*>(user)->lines.emplace_back(level, line); },
        &seen);
    // Without a newline the text is held back; the next call completes it, and the callback sees
    // one line.
    av_log(nullptr, AV_LOG_ERROR, "first half, ");
    av_log(nullptr, AV_LOG_ERROR, "second half\n");
    av_log(nullptr, AV_LOG_WARNING, "a warning\n\n");
    av_log(nullptr, AV_LOG_INFO, "too chatty\n");
    qv_log_init(QV_LOG_ERROR, nullptr, nullptr);
    av_log(nullptr, AV_LOG_ERROR, "after removal\n");
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[0], std::make_pair(int(QV_LOG_ERROR), std::string("first half, second half")));
    // Line ends are stripped, and the second newline gives no empty line of its own.
    EXPECT_EQ(seen.lines[1], std::make_pair(int(QV_LOG_WARNING), std::string("a warning")));
}
