// Tags kept from file to take to file, judged by the tools of each format.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "core/file_transfer.h"
#include "core/wave_header.h"
#include "formats/sound_writer.h"
#include "formats_test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kFrames = 9600;

TSoundTags FullTags() {
    TSoundTags tags;
    tags.Set(TTagField::Title, "Tïtle Två");
    tags.Set(TTagField::Artist, "Artist Two");
    tags.Set(TTagField::Album, "Album Three");
    tags.Set(TTagField::Date, "2024");
    tags.Set(TTagField::Comment, "A comment");
    tags.Set(TTagField::TrackNumber, "7");
    tags.Set(TTagField::Genre, "Jazz");
    return tags;
}

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    const size_t from = text.find_first_not_of(" \t"), to = text.find_last_not_of(" \t\r");
    return from == std::string::npos ? "" : text.substr(from, to - from + 1);
}

// "KEY=value" lines (metaflac, vorbiscomment, opusinfo), keys in lower case.
std::map<std::string, std::string> Comments(const std::string& text) {
    std::map<std::string, std::string> found;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = Trim(text.substr(at, end - at));
        if (const size_t equals = line.find('='); equals != std::string::npos)
            found[Lower(line.substr(0, equals))] = line.substr(equals + 1);
        at = end + 1;
    }
    return found;
}

// What sndfile-metadata-get prints: "Name                   : value".
std::map<std::string, std::string> MetadataLines(const std::string& text) {
    std::map<std::string, std::string> found;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (const size_t colon = line.find(" : "); colon != std::string::npos)
            found[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 3));
        at = end + 1;
    }
    return found;
}

std::string MetadataGet(const fs::path& file, const fs::path& scratch) {
    return RunTool({"/usr/bin/sndfile-metadata-get", "--str-title", "--str-artist", "--str-album", "--str-date",
                    "--str-comment", file.string()},
                   scratch);
}

void ExpectVorbisComments(const std::map<std::string, std::string>& found) {
    for (const TTagFieldInfo& info : TagFields())
        EXPECT_EQ(found.count(info.key) ? found.at(info.key) : "(none)", FullTags().Get(info.field)) << info.key;
}

// The five fields sndfile-metadata-get prints of a WAVE file.
void ExpectWaveInfo(const std::map<std::string, std::string>& found, bool all = true) {
    const TSoundTags tags = FullTags();
    EXPECT_EQ(found.count("Name") ? found.at("Name") : "", tags.Get(TTagField::Title));
    EXPECT_EQ(found.count("Artist") ? found.at("Artist") : "", tags.Get(TTagField::Artist));
    EXPECT_EQ(found.count("Comment") ? found.at("Comment") : "", tags.Get(TTagField::Comment));
    if (!all) return;
    EXPECT_EQ(found.count("Album") ? found.at("Album") : "", tags.Get(TTagField::Album));
    EXPECT_EQ(found.count("Create date") ? found.at("Create date") : "", tags.Get(TTagField::Date));
}

class TagsTest : public ::testing::Test {
public:
    std::unique_ptr<TSample> TaggedTake() {
        auto take = MakeTake(dir_.Path(), TPcmFormat::Make(kRate, 16, 2), RampSamples(kFrames, 2));
        take->SetTags(FullTags());
        return take;
    }
    std::string Tool(std::vector<std::string> argv) { return RunTool(std::move(argv), scratch_.Path()); }
    fs::path SoxTone(const std::string& name) {
        const fs::path file = files_ / name;
        Tool({"/usr/bin/sox", "-D", "-n", "-r", std::to_string(kRate), "-c", "2", "-b", "16", file.string(), "synth",
              "0.2", "sine", "440"});
        return file;
    }
    TTempDir dir_, files_, scratch_;
};

TEST_F(TagsTest, ToolsOfEachTypeReadTheTagsTamsoraWrites) {
    struct TCase {
        TSoundFileType type;
        const char* name;
        std::function<void(TagsTest&, const fs::path&)> check;
        const char* note;  // what the writer says it left out
    };
    const std::vector<TCase> cases = {
        {TSoundFileType::Wave, "t.wav",
         [](TagsTest& t, const fs::path& f) { ExpectWaveInfo(MetadataLines(MetadataGet(f, t.scratch_.Path()))); }, ""},
        {TSoundFileType::Flac, "t.flac",
         [](TagsTest& t, const fs::path& f) {
             ExpectVorbisComments(Comments(t.Tool({"/usr/bin/metaflac", "--export-tags-to=-", f.string()})));
         },
         ""},
        {TSoundFileType::OggVorbis, "t.ogg",
         [](TagsTest& t, const fs::path& f) {
             ExpectVorbisComments(Comments(t.Tool({"/usr/bin/vorbiscomment", "-l", f.string()})));
         },
         ""},
        {TSoundFileType::Opus, "t.opus",
         [](TagsTest& t, const fs::path& f) { ExpectVorbisComments(Comments(t.Tool({"/usr/bin/opusinfo", f.string()}))); },
         ""},
        {TSoundFileType::Mp3, "t.mp3",
         [](TagsTest& t, const fs::path& f) {
             const std::string listed = t.Tool({"/usr/bin/id3v2", "-l", f.string()});
             // ID3 text is Latin-1: ï and å are one byte each.
             for (const char* expected : {"Title  : T\xEFtle Tv\xE5", "Artist: Artist Two", "Album  : Album Three",
                                          "Year: 2024", "Genre: Jazz", "Comment: A comment", "Track: 7"})
                 EXPECT_NE(listed.find(expected), std::string::npos) << expected << " in " << listed;
         },
         ""},
        {TSoundFileType::Aiff, "t.aiff",
         [](TagsTest& t, const fs::path& f) {
             ExpectWaveInfo(MetadataLines(MetadataGet(f, t.scratch_.Path())), false);
             EXPECT_EQ(t.Tool({"/usr/bin/sox", "--i", "-a", f.string()}), "A comment\n");
         },
         "Tags that AIFF files do not hold are left out: Album, Date, Track number, Genre."},
    };
    auto take = TaggedTake();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = files_ / c.name;
        std::string note;
        ASSERT_TRUE(WriteSoundFile(*take, {c.type, take->Format(), 0.5, TRateConversion::HighQuality}, file, "Exporting",
                                   nullptr, &note))
            << (TestContext().errors.empty() ? "" : TestContext().errors.back());
        EXPECT_EQ(note, c.note);
        c.check(*this, file);
        // The sound is whole after the tags.
        if (!TypeInfo(c.type).lossy) {
            EXPECT_EQ(Soxi("s", file, scratch_.Path()), std::to_string(kFrames));
        }
    }
}

TEST_F(TagsTest, TamsoraReadsTheTagsOtherToolsWrote) {
    struct TCase {
        const char* name;
        std::function<fs::path(TagsTest&)> make;
        std::vector<std::pair<TTagField, std::string>> expected;
    };
    const std::vector<TCase> cases = {
        {"FLAC by metaflac",
         [](TagsTest& t) {
             const fs::path f = t.SoxTone("m.flac");
             t.Tool({"/usr/bin/metaflac", "--remove-all-tags", "--set-tag=TITLE=Tïtle", "--set-tag=ARTIST=Someone",
                     "--set-tag=TRACKNUMBER=3", "--set-tag=GENRE=Folk", f.string()});
             return f;
         },
         {{TTagField::Title, "Tïtle"}, {TTagField::Artist, "Someone"}, {TTagField::TrackNumber, "3"},
          {TTagField::Genre, "Folk"}}},
        {"Ogg Vorbis by vorbiscomment",
         [](TagsTest& t) {
             const fs::path f = t.SoxTone("v.ogg");
             t.Tool({"/usr/bin/vorbiscomment", "-w", "-t", "ALBUM=Album", "-t", "DATE=1999", f.string()});
             return f;
         },
         {{TTagField::Album, "Album"}, {TTagField::Date, "1999"}}},
        {"Opus by opusenc",
         [](TagsTest& t) {
             const fs::path f = t.files_ / "o.opus";
             t.Tool({"/usr/bin/opusenc", "--quiet", "--title", "Opus title", "--artist", "Opus artist",
                     t.SoxTone("o.wav").string(), f.string()});
             return f;
         },
         {{TTagField::Title, "Opus title"}, {TTagField::Artist, "Opus artist"}}},
        {"MP3 by id3v2 (Latin-1)",
         [](TagsTest& t) {
             const fs::path f = t.SoxTone("i.mp3");
             t.Tool({"/usr/bin/id3v2", "-2", "-t", "Tv\xE5", "-a", "Artist", "-T", "5", "-g", "17", f.string()});
             return f;
         },
         {{TTagField::Title, "Två"}, {TTagField::Artist, "Artist"}, {TTagField::TrackNumber, "5"},
          {TTagField::Genre, "Rock"}}},
        {"AIFF by sox --comment",
         [](TagsTest& t) {
             const fs::path f = t.files_ / "c.aiff";
             t.Tool({"/usr/bin/sox", t.SoxTone("c.wav").string(), "--comment", "Said by sox", f.string()});
             return f;
         },
         {{TTagField::Comment, "Said by sox"}}},
        {"WAVE by sndfile-metadata-set",
         [](TagsTest& t) {
             const fs::path f = t.files_ / "s.wav";
             t.Tool({"/usr/bin/sndfile-metadata-set", "--str-title", "Wave title", "--str-artist", "Wave artist",
                     t.SoxTone("plain.wav").string(), f.string()});
             return f;
         },
         {{TTagField::Title, "Wave title"}, {TTagField::Artist, "Wave artist"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TLoaded loaded = LoadTake(dir_.Path(), c.make(*this));
        ASSERT_TRUE(loaded.take);
        TSoundTags expected;
        for (const auto& [field, value] : c.expected) expected.Set(field, value);
        // Files that sox made carry its comment, except where a tool replaced the tags.
        if (expected.Get(TTagField::Comment).empty())
            expected.Set(TTagField::Comment, loaded.take->Tags().Get(TTagField::Comment));
        for (const TTagFieldInfo& info : TagFields())
            EXPECT_EQ(loaded.take->Tags().Get(info.field), expected.Get(info.field)) << info.key;
    }
}

// A WAVE file whose data lies at byte 44, with a LIST INFO chunk after it,
// as a take edits it in place.
fs::path WaveWithTrailingList(const fs::path& path, uint32_t frames) {
    std::vector<uint8_t> bytes = MakeWaveImage(TPcmFormat::Make(kRate, 16, 2), RampSamples(frames, 2));
    const std::string list = std::string("LIST\x1e\0\0\0INFO", 12) + std::string("INAM\x06\0\0\0Title\0", 14) +
                             std::string("IART\x04\0\0\0Art\0", 12);
    bytes.insert(bytes.end(), list.begin(), list.end());
    PutLe32(&bytes[4], uint32_t(bytes.size() - 8));
    WriteFileBytes(path, bytes);
    return path;
}

TEST_F(TagsTest, DirectEditKeepsTheListChunkThroughEveryEdit) {
    // The file is complete after each edit: a take that edits in place has no Save.
    const auto retitled = [](TSample& t) {
        TSoundTags tags = t.Tags();
        tags.Set(TTagField::Title, "New title");
        return t.SetTags(tags);
    };
    const struct {
        const char* name;
        std::function<bool(TSample&)> edit;
        uint32_t frames;  // after the edit
        const char* title;
    } cases[] = {
        {"delete", [](TSample& t) { return t.DeleteFrames(100, 1100, nullptr); }, kFrames - 1000, "Title"},
        {"insert at the end", [](TSample& t) { return t.InsertFrames(kFrames, 500, nullptr); }, kFrames + 500, "Title"},
        {"tags edited", retitled, kFrames, "New title"},
        {"save", [](TSample& t) { return t.Save(t.Store().Path(), nullptr); }, kFrames, "Title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = WaveWithTrailingList(files_ / "direct.wav", kFrames);
        TSample take(TestServices(), nullptr, 40, dir_.Path(), true, false);
        ASSERT_TRUE(take.Load(file, nullptr));
        ASSERT_TRUE(take.Store().DirectEdit());
        EXPECT_EQ(take.Tags().Get(TTagField::Title), "Title");
        ASSERT_TRUE(c.edit(take));
        const auto found = MetadataLines(MetadataGet(file, scratch_.Path()));
        EXPECT_EQ(found.count("Name") ? found.at("Name") : "", c.title);
        EXPECT_EQ(found.count("Artist") ? found.at("Artist") : "", "Art");
        EXPECT_EQ(Soxi("s", file, scratch_.Path()), std::to_string(c.frames));
        // Frames that lengthen the take are silence, not the tags that lay there.
        const std::vector<int16_t> samples = SoxSamples16(file, scratch_.Path());
        for (size_t i = size_t(kFrames) * 2; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << i;
    }
}

TEST_F(TagsTest, SavedTakeFileHoldsNoTagsAfterItsData) {
    // A crash leaves the take's own file for recovery, which reads every byte after the header as sound.
    auto take = TaggedTake();
    ASSERT_TRUE(take->Save(files_ / "saved.wav", nullptr));
    EXPECT_EQ(FileSizeOf(take->Store().Path()), kWaveHeaderBytes + take->DataBytes());
    ExpectWaveInfo(MetadataLines(MetadataGet(files_ / "saved.wav", scratch_.Path())));
}

}  // namespace
