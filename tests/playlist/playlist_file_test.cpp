#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/pcm_format.h"
#include "playlist/playlist.h"
#include "playlist/playlist_file.h"
#include "test_support.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Copies by the string's length, so tags with zero bytes inside arrive whole.
void Append(TBytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
// Low byte first, whatever the byte order of the machine running the test: 0xFFFF gives FF FF,
// 0x0102 gives 02 01.
void Append16(TBytes& bytes, uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}
// The low half goes first, so 0x01020304 becomes 04 03 02 01.
void Append32(TBytes& bytes, uint32_t v) {
    Append16(bytes, uint16_t(v));
    Append16(bytes, uint16_t(v >> 16));
}

// Eight signature bytes and a 16-bit count make 10 bytes. The count is written as given, which
// lets tests claim more records than follow, or a negative number.
TBytes Header(uint16_t count) {
    TBytes bytes;
    Append(bytes, "PLAYLIST");
    Append16(bytes, count);
    return bytes;
}

// The length is a separate argument and is not checked against data, so a test can write a record
// that lies about its size. The tag should have eight characters, padded with blanks.
void AppendRecord(TBytes& bytes, const std::string& tag, uint16_t length, const TBytes& data) {
    Append(bytes, tag);
    Append16(bytes, length);
    bytes.insert(bytes.end(), data.begin(), data.end());
}

// The 78 data bytes of a segment record with a zero-filled comment field.
TBytes SegmentData(uint32_t from, uint32_t to, uint16_t loops, uint16_t volume, uint16_t pan,
                   const std::string& comment) {
    TBytes data;
    Append32(data, from);
    Append32(data, to);
    Append16(data, loops);
    Append16(data, volume);
    Append16(data, pan);
    Append(data, comment);
    // The numbers take 4 + 4 + 2 + 2 + 2 = 14 bytes, leaving 64 for the comment. Up to 63
    // characters therefore keep at least one zero as terminator; anything beyond 64 would be cut
    // off here.
    data.resize(78, 0);
    return data;
}

// Takes the raw 32 bits, so a negative delay is given in two's complement: 0x80000000 stands for
// INT32_MIN.
TBytes PauseData(uint32_t delay) {
    TBytes data;
    Append32(data, delay);
    return data;
}

// One segment, one pause, one key wait: 10 + 88 + 14 + 10 bytes.
TBytes ThreeElementFile() {
    TBytes bytes = Header(3);
    // Each byte of the two frame numbers is different, so a swapped byte order cannot go
    // unnoticed.
    AppendRecord(bytes, "SOUNDSEG", 78, SegmentData(0x01020304, 0x0A0B0C0D, 3, 80, 25, "Intro"));
    AppendRecord(bytes, "PAUSE   ", 4, PauseData(70000));
    AppendRecord(bytes, "KEYWAIT ", 0, {});
    return bytes;
}

class PlayListFile : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& name) const { return dir / name; }

    TTempDir dir;
    TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    TSample take{TestServices(), &format, 1, dir.Path(), false, false};
    TPlayListOwner owner;
    TPlayListOwner* window = &owner;
};

TEST_F(PlayListFile, EmptyListIsTenBytes) {
    TPlayList list;
    ASSERT_TRUE(SavePlayList(TestServices(), list, File("empty.plf")));
    EXPECT_EQ(ReadFileBytes(File("empty.plf")), Header(0));
    TPlayList loaded;
    ASSERT_TRUE(LoadPlayList(TestServices(), loaded, window, &take, File("empty.plf")));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST_F(PlayListFile, SavesEveryKindByteForByte) {
    TPlayList list;
    auto segment = std::make_unique<TSegment>(window, &take, 0x01020304, 0x0A0B0C0D);
    segment->SetLoops(3);
    segment->SetVolume(80);
    segment->SetPan(25);
    segment->SetComment("Intro");
    list.InsertAt(std::move(segment), 0);
    list.InsertAt(std::make_unique<TPause>(window, 70000), 1);
    list.InsertAt(std::make_unique<TKeyWait>(), 2);
    ASSERT_TRUE(SavePlayList(TestServices(), list, File("three.plf")));
    const TBytes written = ReadFileBytes(File("three.plf"));
    EXPECT_EQ(written.size(), 122u);
    EXPECT_EQ(written, ThreeElementFile());
}

TEST_F(PlayListFile, LoadsEveryKindAndSavesTheSameBytes) {
    WriteFileBytes(File("three.plf"), ThreeElementFile());
    TPlayList list;
    ASSERT_TRUE(LoadPlayList(TestServices(), list, window, &take, File("three.plf")));
    ASSERT_EQ(list.Count(), 3);
    const auto* segment = dynamic_cast<const TSegment*>(list.ElementAt(0));
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->Window(), window);
    EXPECT_EQ(segment->Take(), &take);
    EXPECT_EQ(segment->From(), 0x01020304u);
    EXPECT_EQ(segment->To(), 0x0A0B0C0Du);
    EXPECT_EQ(segment->Loops(), 3);
    EXPECT_EQ(segment->Volume(), 80);
    EXPECT_EQ(segment->Pan(), 25);
    EXPECT_EQ(segment->Comment(), "Intro");
    const auto* pause = dynamic_cast<const TPause*>(list.ElementAt(1));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->Delay(), 70000);
    EXPECT_EQ(pause->Window(), window);
    EXPECT_NE(dynamic_cast<const TKeyWait*>(list.ElementAt(2)), nullptr);

    ASSERT_TRUE(SavePlayList(TestServices(), list, File("again.plf")));
    EXPECT_EQ(ReadFileBytes(File("again.plf")), ThreeElementFile());
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST_F(PlayListFile, ExtremeFieldValuesSurviveARoundTrip) {
    TBytes bytes = Header(2);
    AppendRecord(bytes, "SOUNDSEG", 78, SegmentData(0xFFFFFFFF, 0, 0xFFFF, 0x8000, 0x7FFF, std::string(63, '~')));
    AppendRecord(bytes, "PAUSE   ", 4, PauseData(0x80000000));
    WriteFileBytes(File("extreme.plf"), bytes);
    TPlayList list;
    ASSERT_TRUE(LoadPlayList(TestServices(), list, window, &take, File("extreme.plf")));
    EXPECT_EQ(dynamic_cast<const TSegment&>(*list.ElementAt(0)).Loops(), -1);
    EXPECT_EQ(dynamic_cast<const TPause&>(*list.ElementAt(1)).Delay(), INT32_MIN);
    ASSERT_TRUE(SavePlayList(TestServices(), list, File("again.plf")));
    EXPECT_EQ(ReadFileBytes(File("again.plf")), bytes);
}

TEST_F(PlayListFile, BytesAfterTheCommentTerminatorAreIgnoredAndWrittenAsZeros) {
    TBytes data = SegmentData(1, 2, 1, 100, 50, "ok");
    std::memset(&data[14 + 3], 'x', 78 - 14 - 3);  // after "ok" and its terminator
    TBytes bytes = Header(1);
    AppendRecord(bytes, "SOUNDSEG", 78, data);
    WriteFileBytes(File("junk.plf"), bytes);
    TPlayList list;
    ASSERT_TRUE(LoadPlayList(TestServices(), list, window, &take, File("junk.plf")));
    EXPECT_EQ(dynamic_cast<const TSegment&>(*list.ElementAt(0)).Comment(), "ok");
    ASSERT_TRUE(SavePlayList(TestServices(), list, File("clean.plf")));
    TBytes clean = Header(1);
    AppendRecord(clean, "SOUNDSEG", 78, SegmentData(1, 2, 1, 100, 50, "ok"));
    EXPECT_EQ(ReadFileBytes(File("clean.plf")), clean);
}

TEST_F(PlayListFile, MissingFileDoesNotExist) {
    TPlayList list;
    EXPECT_FALSE(LoadPlayList(TestServices(), list, window, &take, File("none.plf")));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{File("none.plf").string() + " does not exist."});
}

TEST_F(PlayListFile, SaveReportsAFileItCannotCreate) {
    TPlayList list;
    const auto path = File("no-such-dir") / "list.plf";
    EXPECT_FALSE(SavePlayList(TestServices(), list, path));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Cannot write to " + path.string()});
}

// One damaged file and the message it must cause. The path is known only when the test runs, so
// detail holds just the part after it.
struct TMalformedCase {
    const char* name;
    TBytes bytes;
    std::string detail;  // what follows the file's path in the message
};

void PrintTo(const TMalformedCase& c, std::ostream* os) { *os << c.name; }

// Appends exactly one record whatever count says; a count of 2 thus gives a file that ends before
// its second element.
TBytes WithRecord(uint16_t count, const std::string& tag, uint16_t length, const TBytes& data) {
    TBytes bytes = Header(count);
    AppendRecord(bytes, tag, length, data);
    return bytes;
}

std::vector<TMalformedCase> MalformedCases() {
    const std::string invalid = " is not a valid playlist file: ";
    TBytes wrongSignature = Header(0);
    // Index 7 is the last letter of the signature, so a check of only the first seven would let
    // this file pass.
    wrongSignature[7] = 'X';
    TBytes unterminated = SegmentData(0, 1, 1, 100, 50, "");
    // Fills all 64 comment bytes, leaving no room for a terminator.
    std::memset(&unterminated[14], 'c', 64);
    TBytes afterKeyWait = WithRecord(3, "KEYWAIT ", 0, {});
    // Seven tag bytes and two length bytes make 9 of the 10 a record header needs, so the file
    // ends inside element 2 of the 3 it announces.
    AppendRecord(afterKeyWait, "SOUNDSE", 0, {});  // a tag cut short
    // A bad signature gets the short message; later damage adds a reason. The length is judged
    // before the data is read: the record claiming 65535 bytes holds only 100, yet the message
    // names the wrong length and not an early end. Zero bytes in a tag are shown as question
    // marks.
    return {
        {"WrongSignature", wrongSignature, " is not a valid playlist file."},
        {"ShorterThanSignature", {'P', 'L', 'A', 'Y'}, " is not a valid playlist file."},
        {"Empty", {}, " is not a valid playlist file."},
        {"NoCount", {'P', 'L', 'A', 'Y', 'L', 'I', 'S', 'T', 0}, invalid + "it ends before its element count."},
        {"NegativeCount", Header(0xFFFF), invalid + "its element count -1 is negative."},
        {"MostNegativeCount", Header(0x8000), invalid + "its element count -32768 is negative."},
        {"NoRecords", Header(1), invalid + "it ends early, in element 1 of 1."},
        {"FewerRecordsThanCount", WithRecord(2, "KEYWAIT ", 0, {}), invalid + "it ends early, in element 2 of 2."},
        {"RecordHeaderCutShort", afterKeyWait, invalid + "it ends early, in element 2 of 3."},
        {"PauseWithoutBlanks", WithRecord(1, std::string("PAUSE\0\0\0", 8), 4, PauseData(5)),
         invalid + "element 1 has the unknown tag \"PAUSE???\"."},
        {"LowerCaseTag", WithRecord(1, "keywait ", 0, {}), invalid + "element 1 has the unknown tag \"keywait \"."},
        {"SegmentTooShort", WithRecord(1, "SOUNDSEG", 77, TBytes(77, 0)),
         invalid + "element 1 (\"SOUNDSEG\") holds 77 data bytes instead of 78."},
        {"SegmentTooLong", WithRecord(1, "SOUNDSEG", 79, TBytes(79, 0)),
         invalid + "element 1 (\"SOUNDSEG\") holds 79 data bytes instead of 78."},
        {"SegmentLengthHuge", WithRecord(1, "SOUNDSEG", 0xFFFF, TBytes(100, 0)),
         invalid + "element 1 (\"SOUNDSEG\") holds 65535 data bytes instead of 78."},
        {"PauseTooLong", WithRecord(1, "PAUSE   ", 5, TBytes(5, 0)),
         invalid + "element 1 (\"PAUSE   \") holds 5 data bytes instead of 4."},
        {"PauseTooShort", WithRecord(1, "PAUSE   ", 2, TBytes(2, 0)),
         invalid + "element 1 (\"PAUSE   \") holds 2 data bytes instead of 4."},
        {"KeyWaitWithData", WithRecord(1, "KEYWAIT ", 2, TBytes(2, 0)),
         invalid + "element 1 (\"KEYWAIT \") holds 2 data bytes instead of 0."},
        {"SegmentDataCutShort", WithRecord(1, "SOUNDSEG", 78, TBytes(50, 0)),
         invalid + "it ends early, in element 1 of 1."},
        {"CommentWithoutTerminator", WithRecord(1, "SOUNDSEG", 78, unterminated),
         invalid + "element 1 (\"SOUNDSEG\") has a comment without terminator."},
    };
}

// Derives directly from TestWithParam because these loads are given neither a window nor a take.
class MalformedPlayList : public ::testing::TestWithParam<TMalformedCase> {};

TEST_P(MalformedPlayList, IsRejectedWithAMessageNamingTheFile) {
    TTempDir dir;
    const auto path = dir / "bad.plf";
    WriteFileBytes(path, GetParam().bytes);
    TPlayList list;
    list.InsertAt(std::make_unique<TPause>(nullptr, 123), 0);
    EXPECT_FALSE(LoadPlayList(TestServices(), list, nullptr, nullptr, path));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{path.string() + GetParam().detail});
    ASSERT_EQ(list.Count(), 1);  // the list is left as it was
    EXPECT_EQ(dynamic_cast<const TPause&>(*list.ElementAt(0)).Delay(), 123);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedPlayList, ::testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MalformedPlayListPrefixes, EveryTruncationOfAValidFileIsRejected) {
    TTempDir dir;
    const auto path = dir / "cut.plf";
    const TBytes whole = ThreeElementFile();
    for (size_t size = 0; size < whole.size(); ++size) {
        WriteFileBytes(path, TBytes(whole.begin(), whole.begin() + long(size)));
        TestContext().errors.clear();
        TPlayList list;
        EXPECT_FALSE(LoadPlayList(TestServices(), list, nullptr, nullptr, path)) << size;
        EXPECT_EQ(TestContext().errors.size(), 1u) << size;
        EXPECT_TRUE(list.IsEmpty()) << size;
    }
}

}  // namespace
