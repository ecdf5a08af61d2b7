#include "core/temp_dir.h"
#include "core/file_transfer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/sample.h"
#include "core/wave_header.h"
#include "playlist/playlist.h"
#include "playlist/playlist_render.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// A take working on a file where it lies keeps its number's file in the
// temporary directory, empty: the number stays claimed for its other files.
void ExpectTheNumbersFileEmpty(const TSample& take, const fs::path& dir) {
    const fs::path claim = TDataStore::TemporaryPath(dir, take.TakeNumber());
    EXPECT_TRUE(fs::exists(claim));
    EXPECT_EQ(FileSizeOf(claim), 0u);
}

// The frame sizes drive the byte arithmetic further down: 4 bytes for kStereo16, 2 for kMono16 and
// 1 for kMono8, whose data can therefore have an odd size.
const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);
const TPcmFormat kMono16 = TPcmFormat::Make(44100, 16, 1);
const TPcmFormat kMono8 = TPcmFormat::Make(8000, 8, 1);

// Bytes that differ from their neighbours, so that a shifted copy shows.
TBytes Pattern(size_t n, uint8_t seed) {
    // Values step by 31 modulo 251, so seed 1 gives 1, 32, 63 and so on, and 249 is followed by
    // 29. The sequence repeats after 251 bytes, which does not divide the 131000-byte copy chunk,
    // so a chunk written twice or in the wrong place shows as well.
    TBytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t((i * 31 + seed) % 251);
    return bytes;
}

// Half-open range: `to` is excluded, and both bounds must lie within the vector because they are
// not checked.
TBytes Slice(const TBytes& bytes, size_t from, size_t to) { return TBytes(bytes.begin() + from, bytes.begin() + to); }

// The inode tells a file that was renamed or edited in place from a fresh copy with equal bytes. A
// path that cannot be examined gives 0.
ino_t Inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::unique_ptr<TSample> NewTake(const fs::path& dir, bool directEdit, bool moveOnSave,
                                 const TPcmFormat* format = nullptr) {
    return std::make_unique<TSample>(TestServices(), format, ClaimTestTakeNumber(dir), dir, directEdit, moveOnSave);
}

// The samples as a take of that format holds them: 8-bit keeps the high byte.
std::vector<int16_t> Held(const TPcmFormat& format, std::vector<int16_t> samples) {
    // The shift rounds towards minus infinity, so 0x1234 becomes 0x1200, 5 becomes 0 and -1
    // becomes -256. 16-bit samples pass through unchanged.
    if (format.bitsPerSample == 8)
        for (int16_t& s : samples) s = int16_t((s >> 8) * 256);
    return samples;
}

// Builds one RIFF chunk: four id bytes, a little-endian size, the body. The size counts the body
// alone, while an odd body is followed by a zero byte to keep the next chunk on an even offset: a
// 5-byte body has size 5 but takes 14 bytes in all.
TBytes ChunkBytes(const char (&id)[5], const TBytes& body) {
    TBytes bytes(id, id + 4);
    bytes.resize(8);
    PutLe32(&bytes[4], uint32_t(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (body.size() & 1) bytes.push_back(0);
    return bytes;
}

// The canonical image of the samples with another "fmt " chunk and further
// chunks before and after "data".
TBytes Rearranged(const TPcmFormat& format, const std::vector<int16_t>& samples, const TBytes& fmtChunk,
                  const TBytes& before, const TBytes& after = {}) {
    // The canonical header is 12 bytes of RIFF/WAVE plus a 24-byte "fmt " chunk, so offset 36 is
    // where the "data" chunk starts. Copying from there takes its id, size and samples over
    // unchanged.
    const TBytes canonical = MakeWaveImage(format, samples);
    TBytes image = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const TBytes* part : {&fmtChunk, &before}) image.insert(image.end(), part->begin(), part->end());
    image.insert(image.end(), canonical.begin() + 36, canonical.end());
    image.insert(image.end(), after.begin(), after.end());
    // The RIFF size leaves out its own field and the id before it, hence the 8. It can only be
    // filled in once all parts are appended.
    PutLe32(&image[4], uint32_t(image.size() - 8));
    return image;
}

// `extraBytes` appends zeros after the 16 standard bytes. With 2 of them the body has 18 bytes,
// the form that carries an extension size of 0.
TBytes FmtChunk(const TPcmFormat& format, size_t extraBytes = 0) {
    TBytes body(TPcmFormat::kBytes + extraBytes, 0);
    format.ToBytes(body.data());
    return ChunkBytes("fmt ", body);
}

TBytes ExtensibleFmtChunk(const TPcmFormat& format) {
    // The extensible form has 40 bytes: the 16 standard ones with tag 0xFFFE, the extension size
    // 22 at offset 16, the valid bits at 18, the speaker mask at 20 and a 16-byte subformat at 24.
    // 18 + 22 makes up the 40.
    TBytes body(40, 0);
    TPcmFormat f = format;
    f.formatTag = 0xFFFE;
    f.ToBytes(body.data());
    PutLe16(&body[16], 22);
    PutLe16(&body[18], format.bitsPerSample);
    // Mask 3 is front left plus front right for stereo; mask 4 is front centre for mono.
    PutLe32(&body[20], format.channels == 2 ? 3 : 4);
    const uint8_t pcm[16] = {1, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    std::copy(pcm, pcm + 16, body.begin() + 24);
    return ChunkBytes("fmt ", body);
}

// The comment text has 3 bytes, so the literal carries its own pad byte. The body comes to 16
// bytes, and ChunkBytes adds no further one.
const TBytes kInfoList = ChunkBytes("LIST", {'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});

// A directory outside the test's temporary filesystem, removed afterwards.
class TOtherFileSystemDir {
public:
    explicit TOtherFileSystemDir(const fs::path& base) {
        std::string pattern = (base / "tamsora-other-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so `pattern` holds the real name
        // only after it succeeds. If the base is missing or the directory cannot be made, path_
        // stays empty, which callers take as the sign to skip.
        if (fs::is_directory(base) && ::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TOtherFileSystemDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// ---- CopyFileRange and WriteFileRun

TEST(CopyFileRange, CopiesBetweenOffsetsAndKeepsTheRestOfTheDestination) {
    TTempDir dir;
    const TBytes source = Pattern(5000, 1), destination = Pattern(3000, 7);
    WriteFileBytes(dir / "src", source);
    WriteFileBytes(dir / "dst", destination);
    ASSERT_TRUE(CopyFileRange(TestServices(), dir / "dst", dir / "src", 100, 500, 1000, nullptr, "Copy"));
    TBytes expected = destination;
    std::copy(source.begin() + 500, source.begin() + 1500, expected.begin() + 100);
    EXPECT_EQ(ReadFileBytes(dir / "dst"), expected);

    // -1 offsets are the starts of the files.
    ASSERT_TRUE(CopyFileRange(TestServices(), dir / "dst", dir / "src", -1, -1, 10, nullptr, "Copy"));
    std::copy(source.begin(), source.begin() + 10, expected.begin());
    EXPECT_EQ(ReadFileBytes(dir / "dst"), expected);

    // A missing destination is created; the count -1 copies the whole source.
    ASSERT_TRUE(CopyFileRange(TestServices(), dir / "new", dir / "src", 0, 0, -1, nullptr, "Copy"));
    EXPECT_EQ(ReadFileBytes(dir / "new"), source);
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(CopyFileRange, ChunksShowTheirProgress) {
    const struct {
        size_t bytes;
        std::vector<std::string> drawn;
    } cases[] = {
        {0, {}},
        {131000, {}},  // one chunk: the remainder
        {131001, {"Copy - 99% done"}},
        {262000, {"Copy - 50% done"}},
        {300000, {"Copy - 43% done", "Copy - 87% done"}},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const TBytes source = Pattern(c.bytes, 3);
        WriteFileBytes(dir / "src", source);
        fs::remove(dir / "dst");
        TRecordingStatusLine status;
        ASSERT_TRUE(CopyFileRange(TestServices(), dir / "dst", dir / "src", 0, 0, -1, &status, "Copy"));
        EXPECT_EQ(status.drawn, c.drawn);
        EXPECT_EQ(ReadFileBytes(dir / "dst"), source);
    }
}

TEST(CopyFileRange, EscapeCancelsAfterTheChunkWithoutAMessage) {
    TTempDir dir;
    WriteFileBytes(dir / "src", Pattern(400000, 5));
    for (int chunks = 1; chunks <= 2; ++chunks) {
        fs::remove(dir / "dst");
        TestContext().escapeAfterKeys = chunks - 1;
        TRecordingStatusLine status;
        EXPECT_FALSE(CopyFileRange(TestServices(), dir / "dst", dir / "src", 0, 0, -1, &status, "Copy"));
        // The kernel may have copied further ahead; the copy still ends there.
        EXPECT_EQ(status.drawn.size(), size_t(chunks));
        EXPECT_GE(fs::file_size(dir / "dst"), chunks * kCopyChunk);
    }
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(CopyFileRange, Failures) {
    TTempDir dir;
    WriteFileBytes(dir / "src", Pattern(100, 0));
    EXPECT_FALSE(CopyFileRange(TestServices(), dir / "dst", dir / "none", 0, 0, -1, nullptr, "Copy"));
    EXPECT_FALSE(CopyFileRange(TestServices(), dir / "no" / "dst", dir / "src", 0, 0, -1, nullptr, "Copy"));
    // A source shorter than the count is an error, not silence.
    EXPECT_FALSE(CopyFileRange(TestServices(), dir / "dst", dir / "src", 0, 50, 100, nullptr, "Copy"));
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{"Cannot open file " + (dir / "none").string(),
                                                              "Cannot open file " + (dir / "no" / "dst").string(),
                                                              "Cannot read from file " + (dir / "src").string()}));
}

TEST(WriteFileRun, WritesOneValueAtTheOffset) {
    TTempDir dir;
    const TBytes start = Pattern(20, 9);
    WriteFileBytes(dir / "dst", start);
    TRecordingStatusLine status;
    ASSERT_TRUE(WriteFileRun(TestServices(), dir / "dst", 10, 300000, 0x80, &status, "Pause"));
    const TBytes bytes = ReadFileBytes(dir / "dst");
    ASSERT_EQ(bytes.size(), 300010u);
    EXPECT_EQ(Slice(bytes, 0, 10), Slice(start, 0, 10));
    EXPECT_EQ(std::count(bytes.begin() + 10, bytes.end(), 0x80), 300000);
    EXPECT_EQ(status.drawn, (std::vector<std::string>{"Pause - 43% done", "Pause - 87% done"}));

    ASSERT_TRUE(WriteFileRun(TestServices(), dir / "dst", 0, 0, 0x11, nullptr, "Pause"));
    EXPECT_EQ(ReadFileBytes(dir / "dst"), bytes);

    TestContext().escapeAfterKeys = 0;
    EXPECT_FALSE(WriteFileRun(TestServices(), dir / "dst", 0, 300000, 0x22, nullptr, "Pause"));
    EXPECT_TRUE(TestContext().errors.empty());
}

// ---- Load

struct TLoadCase {
    // Labels the case in failure output through SCOPED_TRACE, as the other case tables do with
    // theirs.
    const char* what;
    TPcmFormat format;
    uint32_t frames;
};

const TLoadCase kLoadCases[] = {
    {"8-bit mono, odd length", kMono8, 1001},
    {"8-bit stereo", TPcmFormat::Make(11025, 8, 2), 501},
    {"16-bit mono", kMono16, 999},
    {"16-bit stereo", kStereo16, 1000},
};

TEST(Load, CanonicalFileIsCopiedByteForByte) {
    // `dir` receives the takes' own files and `user` plays the user's folder, so a listing of
    // either shows what was left there.
    TTempDir dir, user;
    for (const auto& c : kLoadCases) {
        SCOPED_TRACE(c.what);
        const auto samples = RampSamples(c.frames, c.format.channels);
        const TBytes image = MakeWaveImage(c.format, samples);
        WriteFileBytes(user / "in.wav", image);
        auto take = NewTake(dir.Path(), false, false);
        ASSERT_TRUE(take->Load(user / "in.wav", nullptr));
        EXPECT_FALSE(take->IsEmpty());
        EXPECT_FALSE(take->IsModified());
        EXPECT_EQ(take->Format(), c.format);
        EXPECT_EQ(take->Length(), c.frames);
        // The store size counts the header and the frames: 44 + 1001 × 1 = 1045 bytes for the
        // first case.
        EXPECT_EQ(take->Store().StoreSize(), kWaveHeaderBytes + c.frames * c.format.blockAlign);
        EXPECT_NE(take->Store().Path(), user / "in.wav");
        EXPECT_EQ(ReadFileBytes(take->Store().Path()), image);
        EXPECT_EQ(TakeSamples(*take), Held(c.format, samples));
    }
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Load, OtherLayoutsAreRewrittenIntoTheTakesLayout) {
    const auto samples = RampSamples(700, 2);
    // Each image holds the same 700 frames, so a single canonical image serves as the expectation
    // for all cases. The "fact" body is 700 in little-endian form: 0xBC + 2 × 256.
    const struct {
        const char* what;
        TBytes image;
    } cases[] = {
        {"LIST before data", Rearranged(kStereo16, samples, FmtChunk(kStereo16), kInfoList)},
        {"18-byte format chunk", Rearranged(kStereo16, samples, FmtChunk(kStereo16, 2), {})},
        {"extensible PCM with a fact chunk",
         Rearranged(kStereo16, samples, ExtensibleFmtChunk(kStereo16), ChunkBytes("fact", {0xBC, 2, 0, 0}))},
        {"chunks after data", Rearranged(kStereo16, samples, FmtChunk(kStereo16), {}, kInfoList)},
    };
    TTempDir dir, user;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(user / "in.wav", c.image);
        auto take = NewTake(dir.Path(), false, false);
        ASSERT_TRUE(take->Load(user / "in.wav", nullptr));
        EXPECT_EQ(take->Format(), kStereo16);
        EXPECT_EQ(take->Length(), 700u);
        // Comparing the whole file shows that extra chunks and format extensions are dropped, not
        // just skipped when reading. The user's file keeps them.
        EXPECT_EQ(ReadFileBytes(take->Store().Path()), MakeWaveImage(kStereo16, samples));
        EXPECT_EQ(ReadFileBytes(user / "in.wav"), c.image);
    }
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Load, AReadOnlyTakeReadsEveryLayoutWhereItLies) {
    const auto samples = RampSamples(700, 2);
    TBytes truncated = MakeWaveImage(kStereo16, samples);
    truncated.resize(truncated.size() - 5);  // 698 whole frames and three bytes
    const struct {
        const char* what;
        TBytes image;
        uint32_t frames;
    } cases[] = {
        {"canonical", MakeWaveImage(kStereo16, samples), 700},
        {"LIST before data", Rearranged(kStereo16, samples, FmtChunk(kStereo16), kInfoList), 700},
        {"extensible PCM with a fact chunk",
         Rearranged(kStereo16, samples, ExtensibleFmtChunk(kStereo16), ChunkBytes("fact", {0xBC, 2, 0, 0})), 700},
        {"chunks after data", Rearranged(kStereo16, samples, FmtChunk(kStereo16), {}, kInfoList), 700},
        {"data chunk longer than the file", truncated, 698},
    };
    TTempDir dir, user;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = user / "in.wav";
        WriteFileBytes(path, c.image);
        {
            auto take = NewTake(dir.Path(), false, false);
            take->SetReadOnly(true);
            ASSERT_TRUE(take->Load(path, nullptr));
            EXPECT_EQ(take->Store().Path(), path);
            ExpectTheNumbersFileEmpty(*take, dir.Path());
            EXPECT_EQ(DirectoryNames(dir.Path()).size(), 1u);  // no copy
            EXPECT_EQ(take->Length(), c.frames);
            EXPECT_EQ(TakeSamples(*take), std::vector<int16_t>(samples.begin(), samples.begin() + 2 * c.frames));
            // Rendering copies from the file itself: the same frames, looped.
            TPlayList list;
            auto segment = std::make_unique<TSegment>(nullptr, take.get(), 690, 700);
            segment->SetLoops(5);
            list.InsertAt(std::move(segment), 0);
            ASSERT_TRUE(Render(list, *take, user / "rendered.wav"));
            std::vector<int16_t> looped;
            for (int k = 0; k < 5; ++k) looped.insert(looped.end(), samples.begin() + 2 * 690, samples.begin() + 2 * c.frames);
            EXPECT_EQ(ReadFileBytes(user / "rendered.wav"), MakeWaveImage(kStereo16, looped));
        }
        EXPECT_EQ(ReadFileBytes(path), c.image);
    }
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Load, TruncatedDataChunkLoadsTheWholeFramesPresent) {
    TTempDir dir, user;
    const auto samples = RampSamples(1000, 2);
    TBytes image = MakeWaveImage(kStereo16, samples);
    image.resize(kWaveHeaderBytes + 2001);  // 500 frames and a quarter
    WriteFileBytes(user / "cut.wav", image);
    auto take = NewTake(dir.Path(), false, false);
    ASSERT_TRUE(take->Load(user / "cut.wav", nullptr));
    EXPECT_EQ(take->Length(), 500u);
    // 500 stereo frames are 1000 values; the odd byte after them is dropped.
    EXPECT_EQ(TakeSamples(*take), std::vector<int16_t>(samples.begin(), samples.begin() + 1000));
    // The copy's header must state the 500 frames found, not the 1000 that the source header
    // claims.
    EXPECT_EQ(ReadFileBytes(take->Store().Path()),
              MakeWaveImage(kStereo16, std::vector<int16_t>(samples.begin(), samples.begin() + 1000)));
}

TEST(Load, DataWithoutOneWholeFrameIsNoData) {
    TTempDir dir, user;
    TBytes image = MakeWaveImage(kStereo16, RampSamples(10, 2));
    // A frame takes 4 bytes, so 3 bytes round down to no frames although the data chunk is not
    // empty.
    image.resize(kWaveHeaderBytes + 3);
    const auto path = user / "crumb.wav";
    WriteFileBytes(path, image);
    auto take = NewTake(dir.Path(), false, false);
    EXPECT_FALSE(take->Load(path, nullptr));
    EXPECT_TRUE(take->IsEmpty());
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{path.string() + " contains no data in chunk."});
}

TEST(Load, FormatsATakeCannotHoldAreRefusedNamingTheFile) {
    // Overwrites the format fields of a valid image in place; the offsets are those of the
    // canonical header. The byte rate at 28 is recomputed from rate and block align, so it agrees
    // with the changed fields.
    auto withFormat = [](uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits) {
        // 24 frames give 96 data bytes, a multiple of the block sizes 4, 6 and 8 used below. An
        // incomplete last frame is thus not what gets these files refused.
        TBytes image = MakeWaveImage(kStereo16, RampSamples(24, 2));
        PutLe16(&image[20], tag);
        PutLe16(&image[22], channels);
        PutLe32(&image[24], rate);
        PutLe32(&image[28], rate * blockAlign);
        PutLe16(&image[32], blockAlign);
        PutLe16(&image[34], bits);
        return image;
    };
    const struct {
        const char* what;
        TBytes image;
    } cases[] = {
        {"24-bit", withFormat(1, 2, 44100, 6, 24)},
        {"4 channels", withFormat(1, 4, 44100, 8, 16)},
        {"float", withFormat(3, 2, 44100, 8, 32)},
        {"rate 0", withFormat(1, 2, 0, 4, 16)},
        {"block align 0", withFormat(1, 2, 44100, 0, 16)},
    };
    TTempDir dir, user;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestContext().errors.clear();
        const auto path = user / "refused.wav";
        WriteFileBytes(path, c.image);
        auto take = NewTake(dir.Path(), false, false);
        EXPECT_FALSE(take->Load(path, nullptr));
        EXPECT_TRUE(take->IsEmpty());
        EXPECT_EQ(take->Length(), 0u);
        ASSERT_EQ(TestContext().errors.size(), 1u);
        // rfind with position 0 matches only at the start, so this demands that the message begins
        // with the path.
        EXPECT_EQ(TestContext().errors[0].rfind(path.string(), 0), 0u) << TestContext().errors[0];
    }
}

TEST(Load, EscapeCancelsWithoutAMessage) {
    TTempDir dir, user;
    // 40000 frames are 160000 bytes, which takes two chunks. The first ends at 131000, or 81%, and
    // that leaves a point at which the load can be cancelled.
    WriteFileBytes(user / "long.wav", MakeWaveImage(kStereo16, RampSamples(40000, 2)));
    auto take = NewTake(dir.Path(), false, false);
    TestContext().escapeAfterKeys = 0;
    TRecordingStatusLine status;
    EXPECT_FALSE(take->Load(user / "long.wav", &status));
    EXPECT_TRUE(take->IsEmpty());
    EXPECT_TRUE(TestContext().errors.empty());
    EXPECT_EQ(status.drawn, std::vector<std::string>{"Loading (press escape to cancel)  - 81% done"});
}

TEST(Load, DirectEditOnACanonicalFileEditsItInPlace) {
    TTempDir dir, user;
    const auto path = user / "own.wav";
    WriteFileBytes(path, MakeWaveImage(kStereo16, RampSamples(100, 2)));
    const ino_t inode = Inode(path);
    {
        auto take = NewTake(dir.Path(), true, false);
        ASSERT_TRUE(take->Load(path, nullptr));
        EXPECT_EQ(take->Store().Path(), path);
        EXPECT_TRUE(take->Store().DirectEdit());
        ExpectTheNumbersFileEmpty(*take, dir.Path());
        EXPECT_EQ(DirectoryNames(dir.Path()).size(), 1u);  // no copy while the take edits the file itself
        ASSERT_TRUE(take->Store().Open());
        take->WriteSample(5, 1, -1234);
        take->Store().Close();
        take->SetModified(true);
        const TBytes bytes = ReadFileBytes(path);
        EXPECT_EQ(int16_t(GetLe16(&bytes[kWaveHeaderBytes + 5 * 4 + 2])), -1234);

        // Saving under its own name is complete at once.
        ASSERT_TRUE(take->Save(path, nullptr));
        EXPECT_FALSE(take->IsModified());
        EXPECT_EQ(Inode(path), inode);
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
    EXPECT_EQ(DirectoryNames(user.Path()), std::vector<std::string>{"own.wav"});
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Load, DirectEditOnAnyOtherFileWorksOnACopy) {
    const auto samples = RampSamples(300, 2);
    TBytes truncated = MakeWaveImage(kStereo16, samples);
    // 1100 of 1200 bytes are left, which is exactly 275 frames. Only the disagreement with the
    // header's size makes this file unfit for editing in place.
    truncated.resize(truncated.size() - 100);
    TBytes partFrame = MakeWaveImage(kStereo16, samples);
    // Offset 40 is the data size of the canonical header. 1198 bytes are 299 frames and 2 bytes.
    PutLe32(&partFrame[40], 1198);  // the last frame is cut in half
    const struct {
        const char* what;
        TBytes image;
    } cases[] = {
        {"LIST before data", Rearranged(kStereo16, samples, FmtChunk(kStereo16), kInfoList)},
        {"extensible", Rearranged(kStereo16, samples, ExtensibleFmtChunk(kStereo16), {})},
        {"data chunk longer than the file", truncated},
        {"data size not whole frames", partFrame},
    };
    TTempDir dir, user;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = user / "theirs.wav";
        WriteFileBytes(path, c.image);
        {
            auto take = NewTake(dir.Path(), true, false);
            ASSERT_TRUE(take->Load(path, nullptr));
            EXPECT_NE(take->Store().Path(), path);
            // The take was created with direct edit on; Load turns it off when it has to work on a
            // copy.
            EXPECT_FALSE(take->Store().DirectEdit());
            ASSERT_TRUE(take->Store().Open());
            for (uint32_t f = 0; f < take->Length(); ++f) take->WriteSample(f, 0, 7);
            take->Store().Close();
            // Changing the length is tried as well as writing samples, since both must reach the
            // copy and not the source, which is compared below while the take is still alive.
            take->SetLength(take->Length() + 5);
            const TBytes edited = ReadFileBytes(take->Store().Path());
            EXPECT_EQ(GetLe16(&edited[kWaveHeaderBytes]), 7);
            EXPECT_EQ(ReadFileBytes(path), c.image);
        }
        EXPECT_EQ(ReadFileBytes(path), c.image);
        EXPECT_TRUE(DirectoryNames(dir.Path()).empty());  // the copy went with the take
    }
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(DirectEdit, PastingTheTakesOwnFileInsertsItAsItWas) {
    TTempDir dir, user;
    const auto path = user / "own.wav";
    // 160000 bytes against a chunk of 131000. The file being read is also the one that grows, so a
    // second chunk would come out wrong if it were read after the insertion had moved or
    // overwritten its bytes.
    const auto samples = RampSamples(40000, 2);  // two copy chunks
    WriteFileBytes(path, MakeWaveImage(kStereo16, samples));
    auto take = NewTake(dir.Path(), true, false);
    ASSERT_TRUE(take->Load(path, nullptr));
    ASSERT_EQ(take->Store().Path(), path);
    // An empty mark at frame 10 makes the paste an insertion there, replacing nothing.
    take->Mark().Push(10, 10);
    ASSERT_TRUE(take->PasteFromFile(path, nullptr));
    // Frame 10 is value 20 in stereo: the first 20 values, then the whole file as it was before
    // the paste, then the rest from value 20 on.
    std::vector<int16_t> expected(samples.begin(), samples.begin() + 20);
    expected.insert(expected.end(), samples.begin(), samples.end());
    expected.insert(expected.end(), samples.begin() + 20, samples.end());
    const auto got = TakeSamples(*take);
    ASSERT_EQ(got.size(), expected.size());
    // Reports the position of the first difference; a plain comparison would be of little use in
    // the output with 160000 values on each side.
    const auto mismatch = std::mismatch(got.begin(), got.end(), expected.begin());
    EXPECT_TRUE(mismatch.first == got.end()) << "first wrong sample at " << (mismatch.first - got.begin());
}

// ---- Save

TEST(Save, CopiesTheTakeFileOverTheTarget) {
    TTempDir dir, user;
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(1000, 2));
    ASSERT_TRUE(take->Store().Open());
    take->WriteSample(3, 0, 4321);
    take->Store().Close();
    take->SetModified(true);
    const auto target = user / "saved.wav";
    // The old target is shorter than the take and has mode 0640. Its content must go completely,
    // while its permissions carry over to the saved file.
    WriteFileBytes(target, Pattern(77, 1));
    ::chmod(target.c_str(), 0640);
    const fs::path takePath = take->Store().Path();
    ASSERT_TRUE(take->Save(target, nullptr));
    EXPECT_FALSE(take->IsModified());
    // A copying save leaves the take on its own file; the saved file does not become the one being
    // edited.
    EXPECT_EQ(take->Store().Path(), takePath);
    EXPECT_FALSE(take->Store().DirectEdit());
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(takePath));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No auxiliary file may stay behind next to the target.
    EXPECT_EQ(DirectoryNames(user.Path()), std::vector<std::string>{"saved.wav"});

    // The saved file reads back as the take.
    auto again = NewTake(dir.Path(), false, false);
    ASSERT_TRUE(again->Load(target, nullptr));
    EXPECT_EQ(TakeSamples(*again), TakeSamples(*take));
    EXPECT_TRUE(TestContext().errors.empty());
}

// A new take of 16-bit stereo frames that is moved to its file when first saved.
std::unique_ptr<TSample> NewMovingTake(const fs::path& dir, const std::vector<int16_t>& samples) {
    auto take = NewTake(dir, false, true, &kStereo16);
    const uint32_t frames = uint32_t(samples.size() / 2);
    // InsertFrames makes room before the samples are written, and the store has to be open for
    // WriteSample. On failure the result is null, which callers check with ASSERT_TRUE.
    if (!take->InsertFrames(0, frames, nullptr) || !take->Store().Open()) return nullptr;
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c) take->WriteSample(f, c, samples[f * 2 + c]);
    take->Store().Close();
    return take;
}

// After the first save a moved take edits the saved file: a later save
// writes only the header, into the same file.
void ExpectLaterSaveWritesTheHeaderOnly(TSample& take, const fs::path& target, std::vector<int16_t> samples) {
    // An ASSERT here ends only this helper, not the test that calls it.
    const ino_t inode = Inode(target);
    ASSERT_TRUE(take.InsertFrames(take.Length(), 10, nullptr));
    // `samples` is a by-value copy because it grows here: 10 inserted stereo frames read back as
    // 20 zeros.
    samples.resize(samples.size() + 20, 0);
    ASSERT_TRUE(take.Save(target, nullptr));
    EXPECT_FALSE(take.IsModified());
    EXPECT_EQ(Inode(target), inode);
    EXPECT_EQ(ReadFileBytes(target), MakeWaveImage(kStereo16, samples));
    EXPECT_EQ(DirectoryNames(target.parent_path()), std::vector<std::string>{target.filename().string()});
}

TEST(Save, MoveOnSaveRenamesTheTemporaryFileOnTheSameFileSystem) {
    TTempDir dir, user;
    const auto samples = RampSamples(400, 2);
    const auto target = user / "new.wav";
    {
        auto take = NewMovingTake(dir.Path(), samples);
        ASSERT_TRUE(take);
        const fs::path temporary = take->Store().Path();
        const ino_t inode = Inode(temporary);
        ASSERT_TRUE(take->IsModified());
        ASSERT_TRUE(take->Save(target, nullptr));
        EXPECT_FALSE(take->IsModified());
        EXPECT_EQ(take->Store().Path(), target);
        EXPECT_TRUE(take->Store().DirectEdit());
        EXPECT_FALSE(take->MoveOnSave());
        EXPECT_NE(Inode(temporary), inode);
        ExpectTheNumbersFileEmpty(*take, dir.Path());
        EXPECT_EQ(Inode(target), inode);  // renamed, not copied
        EXPECT_EQ(ReadFileBytes(target), MakeWaveImage(kStereo16, samples));
        ExpectLaterSaveWritesTheHeaderOnly(*take, target, samples);
    }
    EXPECT_TRUE(fs::exists(target));  // the take's own file now: kept when the take goes
    EXPECT_TRUE(DirectoryNames(dir.Path()).empty());
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Save, MoveOnSaveOverAFileGivesTheMovedFileItsPermissions) {
    TTempDir dir, user;
    const auto samples = RampSamples(400, 2);
    const auto target = user / "old.wav";
    WriteFileBytes(target, Pattern(77, 1));
    ::chmod(target.c_str(), 0640);
    auto take = NewMovingTake(dir.Path(), samples);
    ASSERT_TRUE(take);
    const ino_t inode = Inode(take->Store().Path());
    ASSERT_TRUE(take->Save(target, nullptr));
    // The file at the target is the take's temporary file itself, so the mode 0640 checked next
    // must have been applied to it from the file it replaced.
    EXPECT_EQ(Inode(target), inode);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadFileBytes(target), MakeWaveImage(kStereo16, samples));
    EXPECT_EQ(DirectoryNames(user.Path()), std::vector<std::string>{"old.wav"});
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Save, MoveOnSaveToAnotherFileSystemCopiesAndRemovesTheTemporaryFile) {
    TTempDir dir;
    TOtherFileSystemDir other("/dev/shm");
    if (other.Path().empty() || SameFileSystem(dir.Path(), other.Path()))
        GTEST_SKIP() << "needs /dev/shm on a filesystem other than the temporary directory's";
    const auto samples = RampSamples(40000, 2);  // 160000 bytes: two chunks
    const auto target = other.Path() / "moved.wav";
    auto take = NewMovingTake(dir.Path(), samples);
    ASSERT_TRUE(take);
    const fs::path temporary = take->Store().Path();
    TRecordingStatusLine status;
    ASSERT_TRUE(take->Save(target, &status));
    EXPECT_EQ(status.drawn, std::vector<std::string>{"Moving file - 81% done"});
    ExpectTheNumbersFileEmpty(*take, dir.Path());
    EXPECT_EQ(take->Store().Path(), target);
    EXPECT_TRUE(take->Store().DirectEdit());
    EXPECT_FALSE(take->MoveOnSave());
    EXPECT_EQ(ReadFileBytes(target), MakeWaveImage(kStereo16, samples));
    ExpectLaterSaveWritesTheHeaderOnly(*take, target, samples);
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Save, EscapeLeavesTheExistingTargetAsItWas) {
    TTempDir dir, user;
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(40000, 2));
    take->SetModified(true);
    const auto target = user / "keep.wav";
    const TBytes old = MakeWaveImage(kMono8, RampSamples(33, 1));
    WriteFileBytes(target, old);
    // The cancel comes at the first check, after one chunk. The target must be whole at that
    // point, so the new content cannot have been written straight over it.
    TestContext().escapeAfterKeys = 0;
    TRecordingStatusLine status;
    EXPECT_FALSE(take->Save(target, &status));
    EXPECT_EQ(status.drawn, std::vector<std::string>{"Saving - 81% done"});  // it was cancelled mid-copy
    EXPECT_EQ(ReadFileBytes(target), old);
    EXPECT_TRUE(take->IsModified());
    // The partly written copy must be gone as well; the listing would show it beside the target.
    EXPECT_EQ(DirectoryNames(user.Path()), std::vector<std::string>{"keep.wav"});
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Save, TargetInAMissingDirectoryFailsAndTheTakeStaysModified) {
    TTempDir dir, user;
    const auto target = user / "missing" / "out.wav";
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "move on save" : "copy");
        TestContext().errors.clear();
        auto take = moving ? NewMovingTake(dir.Path(), RampSamples(10, 2)) : MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
        ASSERT_TRUE(take);
        // Set for both kinds of take, so that a failed save has a flag to preserve.
        take->SetModified(true);
        const fs::path takePath = take->Store().Path();
        EXPECT_FALSE(take->Save(target, nullptr));
        EXPECT_TRUE(take->IsModified());
        EXPECT_EQ(take->Store().Path(), takePath);
        // A failed move must keep the take on its temporary file with the move still pending, so
        // that a later save can try another target.
        EXPECT_EQ(take->MoveOnSave(), moving);
        EXPECT_FALSE(take->Store().DirectEdit());
        EXPECT_TRUE(fs::exists(takePath));
        EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Cannot write to " + target.string()});
    }
}

// ---- Export

// The samples of a canonical WAVE file, as 16-bit values.
std::vector<int16_t> FileSamples(const fs::path& path, TPcmFormat& format) {
    uint32_t dataSize = 0;
    std::vector<int16_t> samples;
    if (!ReadWaveHeader(TestServices(), path, format, dataSize)) return samples;
    const TBytes bytes = ReadFileBytes(path);
    for (uint32_t i = 0; i < dataSize / format.BytesPerSample(); ++i)
        samples.push_back(format.bitsPerSample == 8 ? int16_t((bytes[44 + i] - 128) * 256)
                                                    : int16_t(GetLe16(&bytes[44 + 2 * i])));
    return samples;
}

TEST(Export, ConvertsRateResolutionAndChannels) {
    // `targetFrames` is frames × target rate / source rate, rounded down: 24001 / 2 gives 12000
    // and 10003 / 4 gives 2500.
    const struct {
        const char* what;
        TPcmFormat source, target;
        uint32_t frames, targetFrames;
    } cases[] = {
        {"44100 16-bit stereo to 22050 8-bit mono", kStereo16, TPcmFormat::Make(22050, 8, 1), 24001, 12000},
        {"44100 to 11025", kMono16, TPcmFormat::Make(11025, 16, 1), 10003, 2500},
        {"mono to stereo", TPcmFormat::Make(22050, 16, 1), TPcmFormat::Make(22050, 16, 2), 3000, 3000},
        {"8-bit to 16-bit", TPcmFormat::Make(11025, 8, 2), TPcmFormat::Make(11025, 16, 2), 3001, 3001},
        {"11025 to 22050", TPcmFormat::Make(11025, 16, 2), TPcmFormat::Make(22050, 16, 2), 3001, 6002},
    };
    TTempDir dir, user;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The take is filled with samples its format can hold, so that the expectation starts from
        // the stored values and not from bits an 8-bit take has dropped.
        const auto held = Held(c.source, RampSamples(c.frames, c.source.channels));
        auto take = MakeTake(dir.Path(), c.source, held);
        const auto out = user / "export.wav";
        ASSERT_TRUE(take->Export(c.target, out, nullptr));
        TPcmFormat format;
        const auto samples = FileSamples(out, format);
        EXPECT_EQ(format, c.target);
        ASSERT_EQ(samples.size(), size_t(c.targetFrames) * c.target.channels);
        const uint32_t dataBytes = c.targetFrames * c.target.blockAlign;
        // One pad byte would follow an odd data size. The sizes here are even, as in the first
        // case: 44 + 12000 = 12044.
        EXPECT_EQ(fs::file_size(out), kWaveHeaderBytes + dataBytes + (dataBytes & 1));
        // Target frame j lies at j × rate ratio source frames, in sixteenths.
        const uint64_t step16 = 16ull * c.source.samplesPerSec / c.target.samplesPerSec;
        for (uint32_t j = 0; j < c.targetFrames; ++j) {
            // n is the source frame and r the sixteenths beyond it. Halving the rate makes the
            // step 32, so r stays 0; 11025 to 22050 makes it 8, so odd target frames lie midway
            // between two source frames.
            const uint64_t n = j * step16 / 16, r = j * step16 % 16;
            for (int ch = 0; ch < c.target.channels; ++ch) {
                // Mono to stereo repeats channel 0 in both. Stereo to mono takes channel 0 alone;
                // the channels are not mixed.
                const int sc = std::min(ch, c.source.channels - 1);
                const int32_t s0 = held[n * c.source.channels + sc];
                // Beyond the last frame the neighbour counts as silence. In the last case j = 6001
                // gives n = 3000 and r = 8, so the final value is half of the last source sample.
                const int32_t s1 = n + 1 < c.frames ? held[(n + 1) * c.source.channels + sc] : 0;
                const int16_t value = int16_t((s0 * int32_t(16 - r) + s1 * int32_t(r)) / 16);
                // The reduction to 8 bits comes after the interpolation, not before it.
                const int16_t expected = c.target.bitsPerSample == 8 ? int16_t((value >> 8) * 256) : value;
                ASSERT_EQ(samples[size_t(j) * c.target.channels + ch], expected) << "frame " << j << " channel " << ch;
            }
        }
        EXPECT_FALSE(take->IsModified());
        EXPECT_EQ(take->Length(), c.frames);
    }
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Export, EightBitTargetKeepsTheHighBytePlus128) {
    TTempDir dir, user;
    // Six stereo frames: the first value of each pair is exported, the second is dropped. Rate
    // stays at 44100, so no interpolation takes part.
    auto take = MakeTake(dir.Path(), kStereo16, {-32768, 5, 0x1234, -1, -1, 0, 0x7FFF, 0, 0x00FF, 0, -256, 0});
    ASSERT_TRUE(take->Export(TPcmFormat::Make(44100, 8, 1), user / "8.wav", nullptr));
    const TBytes bytes = ReadFileBytes(user / "8.wav");
    ASSERT_EQ(bytes.size(), 44u + 6u);
    // High byte plus 128: -32768 gives 0x00, 0x1234 gives 0x92, -1 gives 0x7F, 0x7FFF gives 0xFF,
    // 0x00FF gives 0x80 and -256 gives 0x7F. The shift rounds down, so -1 and -256 come out alike.
    EXPECT_EQ(Slice(bytes, 44, 50), (TBytes{0x00, 0x92, 0x7F, 0xFF, 0x80, 0x7F}));
}

TEST(Export, ShowsItsProgressFromZero) {
    TTempDir dir, user;
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(24001, 2));
    TRecordingStatusLine status;
    ASSERT_TRUE(take->Export(TPcmFormat::Make(22050, 8, 1), user / "out.wav", &status));
    ASSERT_FALSE(status.drawn.empty());
    // Unlike the file copies, which first draw after a finished chunk, an export draws a line
    // before any progress.
    EXPECT_EQ(status.drawn.front(), "Exporting (press escape to cancel)  - 0% done");
}

TEST(Export, EmptyTakeWritesA44ByteFile) {
    TTempDir dir, user;
    auto take = NewTake(dir.Path(), false, false, &kStereo16);
    ASSERT_TRUE(take->Export(TPcmFormat::Make(22050, 8, 1), user / "empty.wav", nullptr));
    const TBytes bytes = ReadFileBytes(user / "empty.wav");
    ASSERT_EQ(bytes.size(), 44u);
    // 36 is the 44 bytes of the file less the 8 that the RIFF size does not count. The format is
    // still the requested one, although there are no samples to convert.
    EXPECT_EQ(GetLe32(&bytes[4]), 36u);
    EXPECT_EQ(GetLe32(&bytes[40]), 0u);
    EXPECT_EQ(TPcmFormat::FromBytes(&bytes[20]), TPcmFormat::Make(22050, 8, 1));
}

TEST(Export, EscapeLeavesAnExistingTargetAsItWas) {
    TTempDir dir, user;
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(24001, 2));
    const auto target = user / "keep.wav";
    const TBytes old = Pattern(999, 4);
    WriteFileBytes(target, old);
    TestContext().escapeAfterKeys = 0;
    EXPECT_FALSE(take->Export(TPcmFormat::Make(22050, 8, 1), target, nullptr));
    EXPECT_EQ(ReadFileBytes(target), old);
    // As with a cancelled save, neither the old target nor the folder around it may show that an
    // export was begun.
    EXPECT_EQ(DirectoryNames(user.Path()), std::vector<std::string>{"keep.wav"});
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Export, RefusesTheTakesOwnFileAndUnusableFormats) {
    TTempDir dir, user;
    const auto path = user / "own.wav";
    const TBytes image = MakeWaveImage(kStereo16, RampSamples(50, 2));
    WriteFileBytes(path, image);
    auto take = NewTake(dir.Path(), true, false);
    ASSERT_TRUE(take->Load(path, nullptr));
    ASSERT_EQ(take->Store().Path(), path);
    EXPECT_FALSE(take->Export(TPcmFormat::Make(22050, 8, 1), path, nullptr));
    // Another spelling of the same path: comparing the path texts would miss it, so the check has
    // to recognise the file itself.
    EXPECT_FALSE(take->Export(TPcmFormat::Make(22050, 8, 1), user / "." / "own.wav", nullptr));
    EXPECT_EQ(ReadFileBytes(path), image);
    EXPECT_EQ(TestContext().errors,
              (std::vector<std::string>{"Cannot overwrite the source file", "Cannot overwrite the source file"}));

    TestContext().errors.clear();
    EXPECT_FALSE(take->Export(TPcmFormat::Make(0, 16, 1), user / "rate0.wav", nullptr));
    EXPECT_EQ(TestContext().errors.size(), 1u);
    // A refused format must be noticed before the target is created.
    EXPECT_FALSE(fs::exists(user / "rate0.wav"));
}

}  // namespace
