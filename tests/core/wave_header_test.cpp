#include "core/temp_dir.h"
#include "core/wave_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/riff_file.h"
#include "core/sample.h"
#include "test_support.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Little-endian byte strings built piece by piece, so that broken files can
// be written as easily as good ones.
class TByteWriter {
public:
    // The array reference of five chars admits a four-letter literal with its terminating null, so
    // an id of another length does not compile. The null itself is not written.
    TByteWriter& Id(const char (&id)[5]) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(id[i]));
        return *this;
    }
    TByteWriter& U16(uint16_t v) {
        bytes_.push_back(uint8_t(v));
        bytes_.push_back(uint8_t(v >> 8));
        return *this;
    }
    // The low half goes first, and U16 puts its low byte first: 0x0002B110 becomes 10 B1 02 00.
    TByteWriter& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    TByteWriter& Fill(size_t n, uint8_t v) {
        bytes_.insert(bytes_.end(), n, v);
        return *this;
    }
    TByteWriter& Append(const TBytes& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    // A chunk with its true size and, for an odd size, its pad byte.
    TByteWriter& Chunk(const char (&id)[5], const TBytes& body) {
        // The size field holds the body's length without the pad byte added below, as RIFF
        // requires: 3 bytes of body give a size of 3 but occupy 4.
        Id(id).U32(uint32_t(body.size())).Append(body);
        if (body.size() & 1) bytes_.push_back(0);
        return *this;
    }
    // Hands out a copy, so the result outlives the temporary writer on which the chains are built.
    TBytes Bytes() const { return bytes_; }

private:
    TBytes bytes_;
};

// Lays out the 16-byte PCM format body. The byte rate is derived as rate * blockAlign, while
// blockAlign is taken as given, so a caller can make it disagree with channels and bits.
TBytes FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits) {
    return TByteWriter().U16(tag).U16(channels).U32(rate).U32(rate * blockAlign).U16(blockAlign).U16(bits).Bytes();
}

TBytes FmtBody(const TPcmFormat& f) {
    return FmtBody(f.formatTag, f.channels, f.samplesPerSec, f.blockAlign, f.bitsPerSample);
}

// The 40-byte body of the extensible format with the given sub-format
// (1 PCM, 3 IEEE float) in the first field of its GUID.
TBytes ExtensibleFmtBody(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormat) {
    // Rounds the sample size up to whole bytes: 24 bits give 31 / 8 = 3 bytes, so 2 channels make
    // a block of 6. The 22 written below counts the bytes that follow it: 2 for the valid bits, 4
    // for the channel mask and 16 for the GUID.
    const uint16_t blockAlign = uint16_t(channels * ((bits + 7) / 8));
    return TByteWriter()
        .Append(FmtBody(0xFFFE, channels, rate, blockAlign, bits))
        .U16(22)
        .U16(bits)
        .U32(channels == 1 ? 0x4 : 0x3)
        .U32(subFormat)
        .Append({0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        .Bytes();
}

// "RIFF" size "WAVE" followed by the chunks, with the true RIFF size.
TBytes WaveForm(const TBytes& chunks) {
    // The RIFF size leaves out the 8 bytes of "RIFF" and the size itself but counts the 4 of
    // "WAVE". Chunks of 36 bytes therefore give a size of 40 and an image of 48 bytes.
    return TByteWriter().Id("RIFF").U32(uint32_t(chunks.size() + 4)).Id("WAVE").Append(chunks).Bytes();
}

// The two formats behind most offsets below: a frame of kStereo16 takes 4 bytes and a frame of
// kMono8 takes 1, so only the second can give an odd data size.
const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);
const TPcmFormat kMono8 = TPcmFormat::Make(8000, 8, 1);

// A 16-bit stereo file of 3 frames with an INFO list between "fmt " and "data".
TBytes WaveWithList() {
    // The LIST body is 4 bytes of "INFO" plus a 12-byte "ICMT" chunk, 16 in all. With 12 bytes of
    // RIFF header and 24 of "fmt ", the list starts at 36, the "data" header at 60 and the samples
    // at 68, and the image ends at 80.
    const TBytes list = TByteWriter().Id("INFO").Chunk("ICMT", {'h', 'i', '!', 0}).Bytes();
    const TBytes data = TByteWriter().Fill(12, 0x11).Bytes();
    return WaveForm(TByteWriter().Chunk("fmt ", FmtBody(kStereo16)).Chunk("LIST", list).Chunk("data", data).Bytes());
}

// One broken image with the message expected when it is read from a named file. The same bytes are
// also read from memory, where prefix and suffix play no part because that message is fixed.
struct TReadFailureCase {
    const char* what;
    TBytes bytes;
    std::string prefix;  // the message is prefix + path + suffix
    std::string suffix;
};

// Ordered by how far a reader gets: no WAVE form, no format chunk, a format body under 16 bytes,
// no data chunk, and a data chunk whose header states size 0. A new case must yield exactly one
// message on both the file and the memory path, since both tests below compare the whole list.
std::vector<TReadFailureCase> ReadFailureCases() {
    const TBytes fmt = TByteWriter().Chunk("fmt ", FmtBody(kStereo16)).Bytes();
    return {
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}, "", " is not a valid WAVE file."},
        {"RIFF of another form", TByteWriter().Id("RIFF").U32(4).Id("AVI ").Bytes(), "", " is not a valid WAVE file."},
        {"no format chunk", WaveForm(TByteWriter().Chunk("data", {1, 2, 3, 4}).Bytes()), "", " has no format chunk."},
        {"format chunk of 14 bytes",
         WaveForm(TByteWriter().Chunk("fmt ", TBytes(14, 1)).Chunk("data", {1, 2}).Bytes()),
         "Failed to read format chunk in ", ""},
        {"no data chunk", WaveForm(TByteWriter().Append(fmt).Chunk("JUNK", {0, 0}).Bytes()), "", " has no data chunk."},
        {"data chunk of size 0", WaveForm(TByteWriter().Append(fmt).Chunk("data", {}).Bytes()), "",
         " contains no data in chunk."},
    };
}

TEST(ReadWaveHeader, NamedFileFailuresCarryThePath) {
    TTempDir dir;
    for (const auto& c : ReadFailureCases()) {
        SCOPED_TRACE(c.what);
        TestContext().errors.clear();
        const auto path = dir / "broken.wav";
        WriteFileBytes(path, c.bytes);
        TPcmFormat format;
        uint32_t dataSize = 0;
        EXPECT_FALSE(ReadWaveHeader(TestServices(), path, format, dataSize));
        EXPECT_EQ(TestContext().errors, std::vector<std::string>{c.prefix + path.string() + c.suffix});
    }
}

TEST(ReadWaveHeader, MemoryImageFailuresReportClipboardData) {
    for (const auto& c : ReadFailureCases()) {
        SCOPED_TRACE(c.what);
        TestContext().errors.clear();
        TMemoryRiffFile file(c.bytes);
        TPcmFormat format;
        uint32_t dataSize = 0;
        EXPECT_FALSE(ReadWaveHeader(TestServices(), file, format, dataSize));
        EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Error in clipboard data."});
    }
}

TEST(ReadWaveHeader, MissingFileCannotBeOpened) {
    TTempDir dir;
    TPcmFormat format;
    uint32_t dataSize = 0;
    EXPECT_FALSE(ReadWaveHeader(TestServices(), dir / "none.wav", format, dataSize));
    EXPECT_FALSE(ReadWaveHeader(TestServices(), dir.Path(), format, dataSize));  // a directory is no file
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{"Cannot open file " + (dir / "none.wav").string(),
                                                              dir.Path().string() + " is not a regular file."}));
}

TEST(ReadWaveHeader, ListChunkBetweenFormatAndDataIsSkipped) {
    TTempDir dir;
    const TBytes image = WaveWithList();
    const auto path = dir / "list.wav";
    WriteFileBytes(path, image);
    TPcmFormat format;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(TestServices(), path, format, dataSize));
    EXPECT_EQ(format, kStereo16);
    EXPECT_EQ(dataSize, 12u);

    TMemoryRiffFile memory(image);
    TWaveInfo info;
    ASSERT_TRUE(ReadWaveInfo(TestServices(), memory, info));
    EXPECT_EQ(info.dataOffset, 44u + 24u);  // 8 header bytes, "INFO", and the 8 + 4 bytes of "ICMT"
    EXPECT_EQ(info.dataAvailable, 12u);
    EXPECT_FALSE(info.IsCanonical());
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(ReadWaveHeader, OddChunkBeforeDataIsSkippedWithItsPadByte) {
    TTempDir dir;
    const auto path = dir / "junk.wav";
    // 3 bytes of "JUNK" occupy 4; a reader that forgets the pad lands one byte short of "data".
    WriteFileBytes(path, WaveForm(TByteWriter()
                                      .Chunk("fmt ", FmtBody(kMono8))
                                      .Chunk("JUNK", {7, 7, 7})
                                      .Chunk("data", {1, 2, 3, 4, 5})
                                      .Bytes()));
    TWaveInfo info;
    ASSERT_TRUE(ReadWaveInfo(TestServices(), path, info));
    EXPECT_EQ(info.dataOffset, 36u + 12u + 8u);
    EXPECT_EQ(info.dataSize, 5u);
    EXPECT_EQ(info.dataAvailable, 5u);
}

TEST(ReadWaveHeader, ChunksBeyondTheRiffSizeAreNotSeen) {
    TTempDir dir;
    const auto path = dir / "short-riff.wav";
    TBytes image = WaveForm(TByteWriter().Chunk("fmt ", FmtBody(kMono8)).Chunk("data", {1, 2}).Bytes());
    PutLe32(&image[4], 4 + 24);  // the RIFF chunk ends after "fmt "
    WriteFileBytes(path, image);
    TWaveInfo info;
    EXPECT_FALSE(ReadWaveInfo(TestServices(), path, info));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{path.string() + " has no data chunk."});
}

TEST(ReadWaveHeader, DataChunkLongerThanTheFileReportsWhatIsPresent) {
    TTempDir dir;
    const auto path = dir / "truncated.wav";
    TBytes image = MakeWaveImage(kStereo16, RampSamples(100, 2));
    image.resize(44 + 201);
    WriteFileBytes(path, image);
    TWaveInfo info;
    ASSERT_TRUE(ReadWaveInfo(TestServices(), path, info));
    EXPECT_EQ(info.dataSize, 400u);
    EXPECT_EQ(info.dataAvailable, 201u);
    EXPECT_TRUE(info.IsCanonical());
}

TEST(WriteWaveHeader, HeaderBytesAreExact) {
    TTempDir dir;
    const auto path = dir / "header.wav";
    ASSERT_TRUE(WriteWaveHeader(TestServices(), path, kStereo16, 4000));
    const TBytes expected = {'R', 'I', 'F', 'F', 0xC4, 0x0F, 0x00, 0x00,  // 36 + 4000
                             'W', 'A', 'V', 'E', 'f',  'm',  't',  ' ',
                             16,  0,   0,   0,   1,    0,    2,    0,     // PCM, 2 channels
                             0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0x00,  // 44100, 176400 bytes/s
                             4,   0,   16,  0,   'd',  'a',  't',  'a',   // block align 4, 16 bits
                             0xA0, 0x0F, 0x00, 0x00};                     // 4000
    const TBytes bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 44), expected);
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(WriteWaveHeader, OddDataSizeGetsThePadByteAndCountsIt) {
    TTempDir dir;
    const auto path = dir / "odd.wav";
    // An 8-bit mono file of 5 samples whose sixth byte is not yet a pad.
    WriteFileBytes(path, TBytes(44 + 6, 0xEE));
    ASSERT_TRUE(WriteWaveHeader(TestServices(), path, kMono8, 5));
    const TBytes bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 50u);
    EXPECT_EQ(GetLe32(&bytes[4]), 36u + 5u + 1u);
    EXPECT_EQ(GetLe32(&bytes[40]), 5u);
    EXPECT_EQ(TBytes(bytes.begin() + 44, bytes.begin() + 49), TBytes(5, 0xEE));  // the data is not touched
    EXPECT_EQ(bytes[49], 0);

    std::vector<uint8_t> block;
    TMemoryRiffFile memory(block);
    ASSERT_TRUE(WriteWaveHeader(TestServices(), memory, kMono8, 5));
    ASSERT_EQ(block.size(), 50u);
    EXPECT_EQ(GetLe32(&block[4]), 42u);
    EXPECT_EQ(block[49], 0);
    // The image builder agrees with the writer.
    uint8_t built[kWaveHeaderBytes];
    BuildWaveHeader(built, kMono8, 5);
    EXPECT_EQ(TBytes(built, built + 44), TBytes(block.begin(), block.begin() + 44));
}

TEST(WriteWaveHeader, RewritingAnExistingHeaderKeepsTheData) {
    TTempDir dir;
    const auto path = dir / "take.wav";
    TBytes image = MakeWaveImage(kStereo16, RampSamples(10, 2));
    WriteFileBytes(path, image);
    ASSERT_TRUE(WriteWaveHeader(TestServices(), path, kStereo16, 20));  // only 5 of the 10 frames count now
    const TBytes bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), image.size());
    EXPECT_EQ(GetLe32(&bytes[4]), 56u);
    EXPECT_EQ(GetLe32(&bytes[40]), 20u);
    EXPECT_EQ(TBytes(bytes.begin() + 44, bytes.end()), TBytes(image.begin() + 44, image.end()));
    TPcmFormat format;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(TestServices(), path, format, dataSize));
    EXPECT_EQ(format, kStereo16);
    EXPECT_EQ(dataSize, 20u);
}

TEST(WriteWaveHeader, Failures) {
    TTempDir dir;
    const auto path = dir / "missing" / "out.wav";
    EXPECT_FALSE(WriteWaveHeader(TestServices(), path, kStereo16, 4));
    const std::vector<uint8_t> foreign;  // someone else's image: read only
    TMemoryRiffFile readOnly(foreign);
    EXPECT_FALSE(WriteWaveHeader(TestServices(), readOnly, kStereo16, 4));
    EXPECT_EQ(TestContext().errors,
              (std::vector<std::string>{"Cannot write to " + path.string(), "Failed to create RIFF chunk."}));
}

// A format body, the verdict expected from AcceptTakeFormat and, for a refusal, the text its
// message must contain. ReadWaveInfo has to succeed for accepted and refused bodies alike, because
// the verdict on the format comes after the chunks are found.
struct TFormatCase {
    const char* what;
    TBytes fmtBody;
    bool accepted;
    std::string named;  // a part of the format that the refusal names
};

// Most refused bodies have a single fault: 4 channels come with a matching block align of 8, and
// the last entry has 2 where 2 channels of 16 bits need 4. Where two values are off, the expected
// text fixes which one must be named: 0 channels and not the block align of 0, format tag 2 and
// not the 4 bits.
std::vector<TFormatCase> FormatCases() {
    return {
        {"8-bit mono", FmtBody(kMono8), true, ""},
        {"16-bit stereo", FmtBody(kStereo16), true, ""},
        {"extensible 16-bit stereo PCM", ExtensibleFmtBody(2, 48000, 16, 1), true, ""},
        {"extensible 8-bit mono PCM", ExtensibleFmtBody(1, 8000, 8, 1), true, ""},
        {"24-bit stereo", FmtBody(1, 2, 44100, 6, 24), false, "24-bit"},
        {"extensible 24-bit PCM", ExtensibleFmtBody(2, 44100, 24, 1), false, "24-bit"},
        {"IEEE float", FmtBody(3, 2, 44100, 8, 32), false, "32-bit"},
        {"extensible float", ExtensibleFmtBody(2, 44100, 32, 3), false, "32-bit"},
        {"4 channels", FmtBody(1, 4, 44100, 8, 16), false, "4 channels"},
        {"extensible 4 channels", ExtensibleFmtBody(4, 44100, 16, 1), false, "4 channels"},
        {"no channels", FmtBody(1, 0, 44100, 0, 16), false, "0 channels"},
        {"compressed", FmtBody(2, 1, 22050, 512, 4), false, "format tag 2"},
        {"rate 0", FmtBody(1, 2, 0, 4, 16), false, "0 Hz"},
        {"block align 0", FmtBody(1, 2, 44100, 0, 16), false, "block align"},
        {"block align too small", FmtBody(1, 2, 44100, 2, 16), false, "block align"},
    };
}

TEST(AcceptTakeFormat, TakesPcmOnlyAndNamesTheFileOtherwise) {
    TTempDir dir;
    const auto path = dir / "format.wav";
    for (const auto& c : FormatCases()) {
        SCOPED_TRACE(c.what);
        TestContext().errors.clear();
        WriteFileBytes(path, WaveForm(TByteWriter().Chunk("fmt ", c.fmtBody).Chunk("data", TBytes(48, 0x80)).Bytes()));
        TWaveInfo info;
        ASSERT_TRUE(ReadWaveInfo(TestServices(), path, info));
        EXPECT_EQ(AcceptTakeFormat(TestServices(), info, path.string()), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(TestContext().errors.empty());
            EXPECT_EQ(info.format.formatTag, 1);
            EXPECT_TRUE(IsUsableTakeFormat(info.format));
        } else {
            ASSERT_EQ(TestContext().errors.size(), 1u);
            const std::string& message = TestContext().errors[0];
            EXPECT_EQ(message.rfind(path.string(), 0), 0u) << message;
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
        }
    }
}

TEST(AcceptTakeFormat, ExtensiblePcmReadsItsSubFormat) {
    const TBytes image = WaveForm(
        TByteWriter().Chunk("fmt ", ExtensibleFmtBody(2, 48000, 16, 1)).Chunk("data", TBytes(8, 0)).Bytes());
    TMemoryRiffFile file(image);
    TWaveInfo info;
    ASSERT_TRUE(ReadWaveInfo(TestServices(), file, info));
    EXPECT_EQ(info.format.formatTag, 0xFFFE);
    EXPECT_EQ(info.subFormatTag, 1);
    EXPECT_EQ(info.formatChunkSize, 40u);
    EXPECT_EQ(info.dataOffset, 12u + 48u + 8u);
    ASSERT_TRUE(AcceptTakeFormat(TestServices(), info, ""));
    EXPECT_EQ(info.format, TPcmFormat::Make(48000, 16, 2));
    EXPECT_FALSE(info.IsCanonical());  // its data lies after a 40-byte format chunk
}

TEST(AcceptTakeFormat, ClipboardRefusalSaysClipboard) {
    const TBytes image =
        WaveForm(TByteWriter().Chunk("fmt ", FmtBody(1, 2, 44100, 6, 24)).Chunk("data", TBytes(6, 0)).Bytes());
    TMemoryRiffFile file(image);
    TWaveInfo info;
    ASSERT_TRUE(ReadWaveInfo(TestServices(), file, info));
    EXPECT_FALSE(AcceptTakeFormat(TestServices(), info, ""));
    ASSERT_EQ(TestContext().errors.size(), 1u);
    EXPECT_EQ(TestContext().errors[0].rfind("The clipboard holds sound that Tamsora cannot take (24-bit", 0), 0u)
        << TestContext().errors[0];
}

// Reads a byte string as a file and as a memory image, and loads it into a
// take: either one message and false, or a result that stays inside the bytes.
void ExpectReadStaysInside(const std::filesystem::path& path, const TBytes& bytes) {
    WriteFileBytes(path, bytes);
    TestContext().errors.clear();
    TWaveInfo fromFile, fromMemory;
    const bool fileOk = ReadWaveInfo(TestServices(), path, fromFile);
    TMemoryRiffFile memory(bytes);
    const bool memoryOk = ReadWaveInfo(TestServices(), memory, fromMemory);
    EXPECT_EQ(fileOk, memoryOk);
    EXPECT_EQ(TestContext().errors.size(), fileOk ? 0u : 2u);
    if (!fileOk || !memoryOk) return;
    for (const TWaveInfo* info : {&fromFile, &fromMemory}) {
        EXPECT_LE(info->dataOffset + info->dataAvailable, bytes.size());
        EXPECT_LE(info->dataAvailable, info->dataSize);
        TWaveInfo copy = *info;
        TestContext().errors.clear();
        const bool accepted = AcceptTakeFormat(TestServices(), copy, path.string());
        EXPECT_EQ(TestContext().errors.size(), accepted ? 0u : 1u);
    }
    TestContext().errors.clear();
    TSample take(TestServices(), nullptr, ClaimTestTakeNumber(path.parent_path()), path.parent_path(), false, false);
    if (take.Load(path, nullptr)) {
        EXPECT_TRUE(TestContext().errors.empty());
        EXPECT_LE(uint64_t(take.Length()) * take.BlockAlign(), fromFile.dataAvailable);
        EXPECT_EQ(TakeSamples(take).size(), size_t(take.Length()) * take.Format().channels);
    } else {
        EXPECT_EQ(TestContext().errors.size(), 1u);
    }
}

// The images are mostly written with Id and U32 because Chunk and WaveForm always state true
// sizes. The huge sizes aim at 32-bit wrap-around: a data chunk at offset 44 with size 0xFFFFFFF0
// would end at 28 if the sum were kept in 32 bits, and would then seem to fit.
TEST(ReadWaveHeader, HostileBytesNeverReadOutside) {
    const TBytes fmt = TByteWriter().Chunk("fmt ", FmtBody(kStereo16)).Bytes();
    const struct {
        const char* what;
        TBytes bytes;
    } cases[] = {
        {"empty", {}},
        {"RIFF alone", TByteWriter().Id("RIFF").Bytes()},
        {"RIFF of huge size", TByteWriter().Id("RIFF").U32(0xFFFFFFFF).Id("WAVE").Bytes()},
        {"RIFF size below its form type", TByteWriter().Id("RIFF").U32(2).Id("WAVE").Append(fmt).Bytes()},
        {"format chunk of huge size",
         TByteWriter().Id("RIFF").U32(0xFFFFFFFF).Id("WAVE").Id("fmt ").U32(0xFFFFFFFE).Fill(16, 1).Bytes()},
        {"format chunk cut short", TByteWriter().Id("RIFF").U32(100).Id("WAVE").Id("fmt ").U32(16).Fill(5, 1).Bytes()},
        {"extensible format cut short",
         TByteWriter().Id("RIFF").U32(100).Id("WAVE").Id("fmt ").U32(40).Append(FmtBody(0xFFFE, 2, 44100, 4, 16)).Bytes()},
        {"data of huge size", TByteWriter().Id("RIFF").U32(0xFFFFFFFF).Id("WAVE").Append(fmt).Id("data").U32(0xFFFFFFF0).Fill(10, 3).Bytes()},
        {"data of odd size at the end", TByteWriter().Id("RIFF").U32(45).Id("WAVE").Append(fmt).Id("data").U32(7).Fill(7, 3).Bytes()},
        {"LIST too small for its form type",
         TByteWriter().Id("RIFF").U32(60).Id("WAVE").Append(fmt).Id("LIST").U32(2).Fill(2, 0).Id("data").U32(4).Fill(4, 0).Bytes()},
        {"LIST of huge size", TByteWriter().Id("RIFF").U32(60).Id("WAVE").Append(fmt).Id("LIST").U32(0xFFFFFFF0).Id("INFO").Bytes()},
        {"chunk header cut short", TByteWriter().Id("RIFF").U32(60).Id("WAVE").Append(fmt).Append({'d', 'a'}).Bytes()},
        {"RIFF inside RIFF",
         TByteWriter().Id("RIFF").U32(40).Id("WAVE").Id("RIFF").U32(28).Id("WAVE").Append(fmt).Bytes()},
        {"zeros", TBytes(64, 0)},
        {"ones", TBytes(64, 0xFF)},
        {"many empty chunks", TByteWriter().Id("RIFF").U32(4 + 8 * 200).Id("WAVE").Append([] {
             TByteWriter w;
             for (int i = 0; i < 200; ++i) w.Id("JUNK").U32(0);
             return w.Bytes();
         }()).Bytes()},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectReadStaysInside(dir / "hostile.wav", c.bytes);
    }
}

TEST(ReadWaveHeader, EveryTruncationOfAGoodFileFailsCleanlyOrReadsThePresentData) {
    TTempDir dir;
    const auto path = dir / "cut.wav";
    const TBytes image = WaveWithList();
    const uint32_t dataOffset = 68;
    for (size_t n = 0; n <= image.size(); ++n) {
        SCOPED_TRACE(n);
        const TBytes bytes(image.begin(), image.begin() + n);
        ExpectReadStaysInside(path, bytes);
        WriteFileBytes(path, bytes);
        TestContext().errors.clear();
        TWaveInfo info;
        const bool ok = ReadWaveInfo(TestServices(), path, info);
        const std::string p = path.string();
        if (n < 20) {
            EXPECT_EQ(TestContext().errors, std::vector<std::string>{n < 12 ? p + " is not a valid WAVE file."
                                                                            : p + " has no format chunk."});
        } else if (n < 36) {
            EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Failed to read format chunk in " + p});
        } else if (n < dataOffset) {
            EXPECT_EQ(TestContext().errors, std::vector<std::string>{p + " has no data chunk."});
        } else {
            ASSERT_TRUE(ok);
            EXPECT_EQ(info.dataOffset, dataOffset);
            EXPECT_EQ(info.dataSize, 12u);
            EXPECT_EQ(info.dataAvailable, n - dataOffset);
        }
    }
}

}  // namespace
