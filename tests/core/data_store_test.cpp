#include <gtest/gtest.h>

#include <numeric>

#include "core/data_store.h"
#include "test_support.h"

namespace {

// A store over a file of n bytes where byte i holds i % 251.
struct TStoreFixture {
    TTempDir dir;
    std::filesystem::path file = dir / "store.bin";
    TDataStore store{TestServices(), dir.Path(), 1, true};

    explicit TStoreFixture(uint32_t n) {
        std::vector<uint8_t> bytes(n);
        for (uint32_t i = 0; i < n; ++i) bytes[i] = uint8_t(i % 251);
        WriteFileBytes(file, bytes);
        store.SetPath(file);
        store.SetStoreSize(n);
    }
};

TEST(DataStore, RefillCentresTheWindowOnTheRequestedByte) {
    struct {
        uint32_t size, offset, start, end;
    } cases[] = {
        {1000, 999, 0, 1000},  // a small file is held whole
        {1000000, 10, 0, 64000},
        {1000000, 999990, 936000, 1000000},
        {1000000, 500000, 468000, 532000},
        {64000, 63999, 0, 64000},
    };
    for (const auto& c : cases) {
        TStoreFixture f(c.size);
        ASSERT_TRUE(f.store.Open());
        EXPECT_EQ(f.store.ReadByte(c.offset), uint8_t(c.offset % 251));
        EXPECT_EQ(f.store.ReadWindow().start, c.start) << c.offset;
        EXPECT_EQ(f.store.ReadWindow().end, c.end) << c.offset;
        // The window's first byte is served without moving it.
        EXPECT_EQ(f.store.ReadByte(c.start), uint8_t(c.start % 251));
        EXPECT_EQ(f.store.ReadWindow().start, c.start);
        f.store.Close();
    }
}

TEST(DataStore, WritesReachTheDiskOnClose) {
    TStoreFixture f(1000000);
    ASSERT_TRUE(f.store.Open());
    f.store.ReadByte(500000);           // read window [468000, 532000)
    f.store.WriteByte(500001, 0xAB);    // stored in the read window
    f.store.WriteByte(10, 0xCD);        // write window [0, 64000)
    f.store.ReadByte(90000);            // read window moves to [58000, 122000)
    EXPECT_EQ(f.store.ReadWindow().start, 58000u);
    f.store.WriteByte(60000, 0xEF);     // both windows cover it
    EXPECT_EQ(f.store.ReadByte(60000), 0xEF);
    EXPECT_EQ(f.store.ReadByte(500001), 0xAB);
    f.store.Close();
    const auto bytes = ReadFileBytes(f.file);
    EXPECT_EQ(bytes[500001], 0xAB);
    EXPECT_EQ(bytes[10], 0xCD);
    EXPECT_EQ(bytes[60000], 0xEF);
    EXPECT_EQ(bytes[60001], uint8_t(60001 % 251));
}

TEST(DataStore, EditSpanSeesEarlierWritesAndItsEditsReachTheDisk) {
    TStoreFixture f(1000000);
    ASSERT_TRUE(f.store.Open());
    f.store.WriteByte(100010, 0xAB);  // write window [68010, 132010), not yet on the disk
    uint32_t bytes = 0;
    uint8_t* span = f.store.EditSpan(100000, 4, bytes);
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(bytes, 64000u);  // the read window now begins at the span
    EXPECT_EQ(span[10], 0xAB);
    span[0] = 0xCD;
    span[10] = 0xEF;
    EXPECT_EQ(f.store.ReadByte(100000), 0xCD);
    EXPECT_EQ(f.store.ReadByte(100010), 0xEF);
    // Cut to whole units at the window's end; a unit the window holds only
    // part of moves the window.
    EXPECT_NE(f.store.EditSpan(163996, 4, bytes), nullptr);
    EXPECT_EQ(bytes, 4u);
    EXPECT_NE(f.store.EditSpan(163998, 4, bytes), nullptr);
    EXPECT_EQ(bytes, 64000u);
    EXPECT_EQ(f.store.ReadWindow().start, 163998u);
    EXPECT_NE(f.store.EditSpan(999996, 4, bytes), nullptr);
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(f.store.EditSpan(1000000, 4, bytes), nullptr);
    EXPECT_EQ(bytes, 0u);
    f.store.Close();
    const auto after = ReadFileBytes(f.file);
    EXPECT_EQ(after[100000], 0xCD);
    EXPECT_EQ(after[100010], 0xEF);
    EXPECT_EQ(after[100001], uint8_t(100001 % 251));
}

TEST(DataStore, NestedOpensShareOneFile) {
    TStoreFixture f(100);
    ASSERT_TRUE(f.store.Open());
    ASSERT_TRUE(f.store.Open());
    f.store.WriteByte(5, 1);
    f.store.Close();
    EXPECT_EQ(ReadFileBytes(f.file)[5], 5);  // still cached
    f.store.Close();
    EXPECT_EQ(ReadFileBytes(f.file)[5], 1);
    f.store.Close();  // closing a closed store does nothing
    EXPECT_EQ(f.store.OpenCount(), 0);
}

TEST(DataStore, OpenFailsOnAMissingFile) {
    TTempDir dir;
    TDataStore store(TestServices(), dir.Path(), 7, false);
    EXPECT_FALSE(store.Open());
    EXPECT_EQ(store.OpenCount(), 0);
    ASSERT_EQ(TestContext().errors.size(), 1u);
    EXPECT_EQ(TestContext().errors[0], "Cannot access disk.");
}

TEST(DataStore, MoveBlockHandlesOverlapBothWays) {
    struct {
        uint32_t source, destination, count;
    } cases[] = {
        {1000, 51000, 200000},  // opening a gap: copies backwards
        {51000, 1000, 200000},  // closing a gap: copies forwards
        {0, 64000, 64000},      // exactly one chunk, as the remainder
        {200000, 0, 200000},    // chunks no longer than the distance move in the kernel
        {0, 200000, 200000},
        {10, 20, 0},
        {5, 6, 130001},
    };
    for (const auto& c : cases) {
        TStoreFixture f(400000);
        const auto before = ReadFileBytes(f.file);
        TRecordingStatusLine status;
        ASSERT_TRUE(f.store.Open());
        ASSERT_TRUE(f.store.MoveBlock(c.source, c.destination, c.count, "Moving", &status));
        f.store.Close();
        const auto after = ReadFileBytes(f.file);
        for (uint32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(after[c.destination + i], before[c.source + i]) << c.source << "->" << c.destination << " at " << i;
        const uint32_t chunks = c.count ? (c.count - 1) / 64000 : 0;
        EXPECT_EQ(status.drawn.size(), chunks);
        if (chunks) {
            EXPECT_EQ(status.drawn[0], "Moving - " + std::to_string(64000 * 100 / c.count) + "% done");
        }
    }
}

TEST(DataStore, TemporaryFileName) {
    EXPECT_EQ(TDataStore::TemporaryPath("/tmp/x", 3), std::filesystem::path("/tmp/x/DATA3.TMP"));
}

}  // namespace
