#include <gtest/gtest.h>

#include "core/clipboard.h"
#include "core/file_transfer.h"
#include "core/take_commands.h"
#include "core/undo_store.h"
#include "test_support.h"
#include "view/menu_table.h"

namespace {

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

// The order of the members matters: the take is made from the directory and the samples, and the
// store refers to the take. Destruction runs backwards, so the store goes first and the directory
// last.
struct TUndoFixture {
    TTempDir dir;
    std::vector<int16_t> samples;
    std::unique_ptr<TSample> take;
    std::unique_ptr<TUndoStore> undo;

    explicit TUndoFixture(uint32_t frames, const TPcmFormat& format = kStereo16)
        : samples(RampSamples(frames, format.channels)), take(MakeTake(dir.Path(), format, samples)),
          undo(std::make_unique<TUndoStore>(dir.Path(), take->TakeNumber(), *take, nullptr, true)) {}

    void Mark(uint32_t from, uint32_t to) { take->Mark().Push(from, to); }
    void Mute(uint32_t from, uint32_t to) {
        Mark(from, to);
        // ASSERT leaves only this helper when it fails; the calling test runs on with the failure
        // noted.
        ASSERT_EQ(MuteCommand(*take, *undo, nullptr), TCommandResult::Done);
    }
    // The record files in the take's directory.
    size_t UndoFiles() const {
        size_t files = 0;
        // rfind with position 0 can match only at the start, so this counts names beginning with
        // "undo", each comparison adding 0 or 1.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            files += entry.path().filename().string().rfind("undo", 0) == 0;
        return files;
    }
};

TEST(Undo, CommandsAreTakenBackAndRedoneExactly) {
    struct {
        const char* name;
        int16_t selection;
        uint32_t from, to;
        TCommandResult (*run)(TUndoFixture&);
    } cases[] = {
        {"Cut", 3, 100, 200, [](TUndoFixture& f) { TMemoryClipboard c; return CutCommand(*f.take, *f.undo, c, nullptr); }},
        {"Delete", 3, 0, 300, [](TUndoFixture& f) { return DeleteCommand(*f.take, *f.undo, nullptr); }},
        // The empty take keeps one frame in its file: undo must not add it to the take.
        {"Delete", 3, 0, 1000, [](TUndoFixture& f) { return DeleteCommand(*f.take, *f.undo, nullptr); }},
        {"Cut", 3, 600, 1000, [](TUndoFixture& f) { TMemoryClipboard c; return CutCommand(*f.take, *f.undo, c, nullptr); }},
        {"Delete", 1, 300, 400, [](TUndoFixture& f) { return DeleteCommand(*f.take, *f.undo, nullptr); }},
        {"Delete", 2, 0, 1000, [](TUndoFixture& f) { return DeleteCommand(*f.take, *f.undo, nullptr); }},
        {"Mute", 1, 10, 900, [](TUndoFixture& f) { return MuteCommand(*f.take, *f.undo, nullptr); }},
        {"Mix", 2, 0, 1000,
         [](TUndoFixture& f) {
             TMemoryClipboard c;
             c.SetImage(MakeWaveImage(kStereo16, RampSamples(500, 2)));
             // The image was put straight into the clipboard, so the take's flag is set by hand
             // before the command.
             f.take->SetClipboardFlag(true);
             return MixCommand(*f.take, *f.undo, c, 1.0, 1.0, nullptr);
         }},
        {"Paste", 3, 10, 10,
         [](TUndoFixture& f) {
             TMemoryClipboard c;
             c.SetImage(MakeWaveImage(kStereo16, RampSamples(50, 2)));
             f.take->SetClipboardFlag(true);
             return PasteCommand(*f.take, *f.undo, c, nullptr);
         }},
        {"Paste", 2, 20, 20,
         [](TUndoFixture& f) {
             TMemoryClipboard c;
             // A mono clip of three samples goes into one channel of a stereo take, so the other
             // channel has to come through undo untouched.
             c.SetImage(MakeWaveImage(TPcmFormat::Make(44100, 16, 1), {5, 6, 7}));
             f.take->SetClipboardFlag(true);
             return PasteCommand(*f.take, *f.undo, c, nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " selection " + std::to_string(c.selection));
        TUndoFixture f(1000);
        // The whole file is compared, header included, so undo has to bring back the sizes in it
        // as well as the samples.
        const auto before = ReadFileBytes(f.take->Store().Path());
        f.Mark(c.from, c.to);
        f.take->SetChannelSelection(c.selection);
        ASSERT_EQ(c.run(f), TCommandResult::Done);
        const auto after = ReadFileBytes(f.take->Store().Path());
        // The file cannot tell an empty take from one of a single frame, so length and emptiness
        // are remembered beside it.
        const uint32_t lengthAfter = f.take->Length();
        const bool emptyAfter = f.take->IsEmpty();
        ASSERT_TRUE(f.undo->Available());
        EXPECT_EQ(f.undo->OperationName(), c.name);
        ASSERT_EQ(UndoCommand(*f.take, *f.undo), TCommandResult::Done);
        EXPECT_EQ(f.take->Length(), 1000u);
        EXPECT_EQ(ReadFileBytes(f.take->Store().Path()), before);
        EXPECT_FALSE(f.undo->Available());
        EXPECT_FALSE(f.take->IsEmpty());
        ASSERT_TRUE(f.undo->RedoAvailable());
        EXPECT_EQ(f.undo->RedoName(), c.name);
        ASSERT_EQ(RedoCommand(*f.take, *f.undo), TCommandResult::Done);
        EXPECT_EQ(f.take->Length(), lengthAfter);
        EXPECT_EQ(f.take->IsEmpty(), emptyAfter);
        EXPECT_EQ(ReadFileBytes(f.take->Store().Path()), after);
        EXPECT_TRUE(f.undo->Available());
        EXPECT_FALSE(f.undo->RedoAvailable());
    }
}

TEST(Undo, MarkAndViewAreThoseBeforeTheChange) {
    TUndoFixture f(1000);
    TRangeHistory view;
    view.Push(50, 900);
    f.undo->AttachView(&view);
    f.Mark(100, 200);
    TMemoryClipboard c;
    ASSERT_EQ(CutCommand(*f.take, *f.undo, c, nullptr), TCommandResult::Done);
    view.Set(0, 900);  // as the window does when the take shrinks
    f.Mark(300, 400);
    UndoCommand(*f.take, *f.undo);
    EXPECT_EQ(f.take->Mark().From(), 100u);
    EXPECT_EQ(f.take->Mark().To(), 200u);
    EXPECT_EQ(view.From(), 50u);
    EXPECT_EQ(view.To(), 900u);
    // Redo gives back what the undo found.
    RedoCommand(*f.take, *f.undo);
    EXPECT_EQ(f.take->Mark().From(), 300u);
    EXPECT_EQ(f.take->Mark().To(), 400u);
    EXPECT_EQ(view.From(), 0u);
    EXPECT_EQ(view.To(), 900u);
}

TEST(Undo, RecordsSaveOnlyTheFramesTheChangeTouches) {
    TUndoFixture f(1000);
    f.take->SetChannelSelection(1);
    f.Mark(300, 400);
    DeleteCommand(*f.take, *f.undo, nullptr);  // one channel: 100 samples of 2 bytes
    f.take->SetChannelSelection(3);
    f.Mark(0, 10);
    DeleteCommand(*f.take, *f.undo, nullptr);  // whole frames: 10 of 4 bytes
    TMemoryClipboard c;
    c.SetImage(MakeWaveImage(kStereo16, RampSamples(50, 2)));
    f.take->SetClipboardFlag(true);
    PasteCommand(*f.take, *f.undo, c, nullptr);  // nothing to save
    const auto& records = f.undo->UndoRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].bytes, 200u);
    // The count in the record and the size on disk must agree, because the disk budget is reckoned
    // from the counts.
    EXPECT_EQ(FileSizeOf(records[0].file), 200u);
    EXPECT_EQ(records[1].bytes, 40u);
    EXPECT_EQ(records[2].bytes, 0u);
    EXPECT_TRUE(records[2].file.empty());
    EXPECT_EQ(f.UndoFiles(), 2u);
    EXPECT_EQ(f.undo->DiskBytes(), 240u);
}

TEST(Undo, ANewChangeClearsRedo) {
    TUndoFixture f(1000);
    f.Mute(0, 100);
    f.Mute(200, 300);
    UndoCommand(*f.take, *f.undo);
    ASSERT_TRUE(f.undo->RedoAvailable());
    // The undone mute's record made way for a redo record with a file of its own, so there are
    // still two.
    EXPECT_EQ(f.UndoFiles(), 2u);
    f.Mute(500, 600);
    EXPECT_FALSE(f.undo->RedoAvailable());
    EXPECT_EQ(f.undo->UndoRecords().size(), 2u);
    // The redo file went with its record: one file is from the first mute, one from the new one.
    EXPECT_EQ(f.UndoFiles(), 2u);
}

TEST(Undo, LevelsAndDiskBudgetDropTheOldestRecords) {
    TUndoFixture f(1000);
    // 1200 bytes hold exactly three such records, so levels and budget allow the same number here.
    f.undo->SetLimits(3, 1200);  // each mute of 100 frames saves 400 bytes
    for (uint32_t i = 0; i < 5; ++i) f.Mute(i * 100, i * 100 + 100);
    ASSERT_EQ(f.undo->UndoRecords().size(), 3u);
    EXPECT_EQ(f.UndoFiles(), 3u);
    // The mutes began at 0, 100, 200, 300 and 400; the last three stay, and the oldest of them is
    // the one at 200.
    EXPECT_EQ(f.undo->UndoRecords().front().from, 200u);
    // A tighter budget drops the oldest first.
    f.undo->SetLimits(3, 800);
    EXPECT_EQ(f.undo->UndoRecords().size(), 2u);
    EXPECT_EQ(f.UndoFiles(), 2u);
    EXPECT_EQ(f.undo->UndoRecords().front().from, 300u);
    // A record over the whole budget is kept, alone.
    f.Mute(0, 500);
    ASSERT_EQ(f.undo->UndoRecords().size(), 1u);
    EXPECT_EQ(f.UndoFiles(), 1u);
    // 500 frames of 4 bytes are 2000, well over the 800 allowed. The newest change can still be
    // undone, at the cost of all older records.
    EXPECT_EQ(f.undo->DiskBytes(), 2000u);
    // Undos count too: the redo records take the room of what they replace.
    f.undo->SetLimits(2, 1 << 20);
    f.Mute(600, 700);
    f.Mute(700, 800);
    UndoCommand(*f.take, *f.undo);
    UndoCommand(*f.take, *f.undo);
    // Both mutes are undone by now, so the two records are redo records; the limit of 2 covers
    // both lists together.
    EXPECT_EQ(f.undo->UndoRecords().size() + f.undo->RedoRecords().size(), 2u);
    EXPECT_EQ(f.UndoFiles(), 2u);
}

TEST(Undo, OneLevelIsTheSingleUndoWithoutRedo) {
    TUndoFixture f(1000);
    f.undo->SetLimits(1, 1 << 20);
    f.Mute(0, 100);
    f.Mute(100, 200);
    EXPECT_EQ(f.undo->UndoRecords().size(), 1u);
    EXPECT_EQ(f.UndoFiles(), 1u);
    ASSERT_EQ(UndoCommand(*f.take, *f.undo), TCommandResult::Done);
    EXPECT_FALSE(f.undo->Available());
    EXPECT_FALSE(f.undo->RedoAvailable());
    EXPECT_EQ(f.UndoFiles(), 0u);
    auto expected = f.samples;
    // 200 samples are frames 0 to 99 in two channels. The first mute stays, since the second one
    // pushed out its record; only the second was taken back.
    std::fill(expected.begin(), expected.begin() + 200, 0);
    EXPECT_EQ(TakeSamples(*f.take), expected);
}

TEST(Undo, ARecordThatChangedNothingKeepsTheHistory) {
    TUndoFixture f(100);
    f.Mute(0, 10);
    UndoCommand(*f.take, *f.undo);
    // A span of 0 frames in place changes nothing. Commit has to drop the record and leave the
    // redo of the mute alone.
    f.undo->Record("Echo", 5, 0, TUndoChange::InPlace);
    f.undo->Commit();
    EXPECT_FALSE(f.undo->Available());
    EXPECT_EQ(f.undo->RedoName(), "Mute");
}

TEST(Undo, NamesAreCutToFitTheMenu) {
    TUndoFixture f(100);
    f.undo->Record(std::string(60, 'x'), 0, 10, TUndoChange::InPlace);
    f.undo->Commit();
    EXPECT_EQ(f.undo->OperationName().size(), TUndoStore::kNameCharacters);
    EXPECT_EQ(UndoItemText(true, f.undo->OperationName()), "Undo " + std::string(32, 'x') + "…\tCtrl+Z");
}

TEST(Undo, DisabledStoreNeverOffersUndo) {
    TUndoFixture f(100);
    f.Mute(0, 10);
    // Switching off drops the record already there along with its file, and the mute after it
    // still works but leaves none.
    f.undo->SetEnabled(false);
    EXPECT_EQ(f.UndoFiles(), 0u);
    f.Mute(0, 50);
    EXPECT_FALSE(f.undo->Available());
    EXPECT_EQ(f.UndoFiles(), 0u);
    const TMenuState menu = ComputeMenuState(SampleMenuInputs(*f.take, f.undo.get(), false));
    EXPECT_EQ(menu.undoText, "Undo\tCtrl+Z");
    EXPECT_FALSE(menu.IsEnabled(TCommand::Undo));
    EXPECT_FALSE(menu.IsEnabled(TCommand::Redo));
}

TEST(Undo, EscapeWhileStoringClearsTheHistory) {
    TUndoFixture f(100000);  // 400000 bytes: several copy chunks
    f.Mute(0, 10);
    // With 0 the Escape comes at the first look for a key, while the frames are still being
    // copied.
    TestContext().escapeAfterKeys = 0;
    f.undo->Record("Mute", 0, 100000, TUndoChange::InPlace);
    f.undo->Commit();
    // The older record of the first mute has to go too: with a change after it that cannot be
    // undone, it would no longer fit the take.
    EXPECT_FALSE(f.undo->Available());
    EXPECT_EQ(f.UndoFiles(), 0u);
    // Stopping the copy is the user's choice and must not be reported as an error.
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Undo, EightBitMonoTakeIsGivenBackAndNoFileOutlivesTheStore) {
    // One byte is one frame in this format, so 50 deleted frames make a record of 50 bytes.
    const TPcmFormat mono8 = TPcmFormat::Make(11025, 8, 1);
    auto f = std::make_unique<TUndoFixture>(500, mono8);
    const auto before = ReadFileBytes(f->take->Store().Path());
    f->Mute(100, 300);
    f->Mark(0, 50);
    ASSERT_EQ(DeleteCommand(*f->take, *f->undo, nullptr), TCommandResult::Done);
    EXPECT_EQ(f->undo->UndoRecords().back().bytes, 50u);
    UndoCommand(*f->take, *f->undo);
    UndoCommand(*f->take, *f->undo);
    EXPECT_EQ(ReadFileBytes(f->take->Store().Path()), before);
    // Redo of the delete needs no frames; that of the mute its 200.
    EXPECT_EQ(f->UndoFiles(), 1u);
    const std::filesystem::path dir = f->dir.Path();
    // Only the store is destroyed. The fixture and its directory live on, so that the directory
    // can be searched for leftovers.
    f->undo.reset();
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        left += entry.path().filename().string().rfind("undo", 0) == 0;
    EXPECT_EQ(left, 0u);
}

}  // namespace
