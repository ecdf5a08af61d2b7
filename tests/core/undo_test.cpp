#include <gtest/gtest.h>

#include "core/clipboard.h"
#include "core/file_transfer.h"
#include "view/menu_table.h"
#include "core/take_commands.h"
#include "core/undo_store.h"
#include "test_support.h"

namespace {

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

struct TUndoFixture {
    TTempDir dir;
    std::vector<int16_t> samples;
    std::unique_ptr<TSample> take;
    std::unique_ptr<TUndoStore> undo;

    explicit TUndoFixture(uint32_t frames, const TPcmFormat& format = kStereo16)
        : samples(RampSamples(frames, format.channels)), take(MakeTake(dir.Path(), format, samples)),
          undo(std::make_unique<TUndoStore>(dir.Path(), take->TakeNumber(), *take, nullptr, true)) {}

    void Mark(uint32_t from, uint32_t to) { take->Mark().Push(from, to); }
};

TEST(Undo, CommandsAreTakenBackExactly) {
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
        {"Mute", 1, 10, 900, [](TUndoFixture& f) { return MuteCommand(*f.take, *f.undo, nullptr); }},
        {"Mix", 2, 0, 1000,
         [](TUndoFixture& f) {
             TMemoryClipboard c;
             c.SetImage(MakeWaveImage(kStereo16, RampSamples(500, 2)));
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
    };
    for (const auto& c : cases) {
        TUndoFixture f(1000);
        f.Mark(c.from, c.to);
        f.take->SetChannelSelection(c.selection);
        ASSERT_EQ(c.run(f), TCommandResult::Done) << c.name;
        ASSERT_TRUE(f.undo->Available()) << c.name;
        EXPECT_EQ(f.undo->OperationName(), c.name);
        ASSERT_EQ(UndoCommand(*f.take, *f.undo), TCommandResult::Done);
        EXPECT_EQ(f.take->Length(), 1000u) << c.name;
        EXPECT_EQ(TakeSamples(*f.take), f.samples) << c.name << " selection " << c.selection;
        EXPECT_FALSE(f.undo->Available());
        EXPECT_FALSE(f.take->IsEmpty());
    }
}

TEST(Undo, MarksAfterUndo) {
    {
        TUndoFixture f(1000);
        f.Mark(100, 200);
        TMemoryClipboard c;
        CutCommand(*f.take, *f.undo, c, nullptr);
        UndoCommand(*f.take, *f.undo);
        EXPECT_EQ(f.take->Mark().From(), 100u);
        EXPECT_EQ(f.take->Mark().To(), 200u);
    }
    {
        TUndoFixture f(1000);
        f.Mark(10, 10);
        TMemoryClipboard c;
        c.SetImage(MakeWaveImage(kStereo16, RampSamples(50, 2)));
        f.take->SetClipboardFlag(true);
        PasteCommand(*f.take, *f.undo, c, nullptr);
        EXPECT_EQ(f.take->Mark().To(), 60u);
        UndoCommand(*f.take, *f.undo);
        EXPECT_EQ(f.take->Mark().From(), 10u);
        EXPECT_EQ(f.take->Mark().Length(), 0u);
    }
}

TEST(Undo, SingleChannelDeleteSavesTheWholeTail) {
    TUndoFixture f(1000);
    f.take->SetChannelSelection(1);
    f.undo->Record("Delete", 300, 100, TUndoStore::kRemoved);
    EXPECT_EQ(FileSizeOf(f.undo->Path()), 700u * 4);
}

TEST(Undo, PasteIntoOneChannelKeepsTheGrownLength) {
    TUndoFixture f(100);
    f.Mark(20, 20);
    f.take->SetChannelSelection(2);
    TMemoryClipboard c;
    c.SetImage(MakeWaveImage(TPcmFormat::Make(44100, 16, 1), {5, 6, 7}));
    f.take->SetClipboardFlag(true);
    ASSERT_EQ(PasteCommand(*f.take, *f.undo, c, nullptr), TCommandResult::Done);
    UndoCommand(*f.take, *f.undo);
    EXPECT_EQ(f.take->Length(), 103u);
    const auto after = TakeSamples(*f.take);
    for (uint32_t frame = 0; frame < 100; ++frame) ASSERT_EQ(after[frame * 2 + 1], f.samples[frame * 2 + 1]);
    for (uint32_t frame = 100; frame < 103; ++frame) {
        EXPECT_EQ(after[frame * 2], 0);
        EXPECT_EQ(after[frame * 2 + 1], 0);
    }
}

TEST(Undo, EmptyRecordKeepsThePreviousUndo) {
    TUndoFixture f(100);
    f.undo->Record("Mute", 0, 10, TUndoStore::kInPlace);
    f.undo->Record("Echo", 5, 0, TUndoStore::kInPlace);
    EXPECT_TRUE(f.undo->Available());
    EXPECT_EQ(f.undo->OperationName(), "Mute");
}

TEST(Undo, NamesAreCutToFitTheMenu) {
    TUndoFixture f(100);
    f.undo->Record(std::string(60, 'x'), 0, 10, TUndoStore::kInPlace);
    EXPECT_EQ(f.undo->OperationName().size(), TUndoStore::kNameCharacters);
    EXPECT_EQ(UndoItemText(true, f.undo->OperationName()), "Undo " + std::string(33, 'x') + "\tCtrl+Z");
}

TEST(Undo, DisabledStoreNeverOffersUndo) {
    TUndoFixture f(100);
    f.undo->SetEnabled(false);
    f.Mark(0, 50);
    MuteCommand(*f.take, *f.undo, nullptr);
    EXPECT_FALSE(f.undo->Available());
    EXPECT_FALSE(FileExists(f.undo->Path()));
    const TMenuState menu = ComputeMenuState(SampleMenuInputs(*f.take, f.undo.get(), false));
    EXPECT_EQ(menu.undoText, "Undo\tCtrl+Z");
    EXPECT_FALSE(menu.IsEnabled(TCommand::Undo));
}

TEST(Undo, EscapeWhileStoringLeavesNothingToUndo) {
    TUndoFixture f(100000);  // 400000 bytes: several copy chunks
    TestContext().escapeAfterKeys = 0;
    f.undo->Record("Mute", 0, 100000, TUndoStore::kInPlace);
    EXPECT_FALSE(f.undo->Available());
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST(Undo, ResultLengthGivesBackLengthChanges) {
    for (uint32_t resultLength : {37u, 100u, 251u}) {
        TUndoFixture f(500);
        f.undo->Record("Time Stretch", 100, 100, float(resultLength) / 100.0f);
        // Stand-in for an effect that makes the range resultLength frames long.
        if (resultLength > 100) f.take->InsertFrames(150, resultLength - 100, nullptr);
        else f.take->DeleteFrames(100, 100 + (100 - resultLength), nullptr);
        f.undo->NoteResultLength(resultLength);
        f.undo->Undo();
        EXPECT_EQ(f.take->Length(), 500u) << resultLength;
        EXPECT_EQ(TakeSamples(*f.take), f.samples) << resultLength;
    }
}

}  // namespace
