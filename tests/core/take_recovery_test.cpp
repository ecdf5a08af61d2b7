#include <gtest/gtest.h>

#include <functional>

#include "core/file_transfer.h"
#include "core/take_commands.h"
#include "core/take_recovery.h"
#include "core/temp_dir.h"
#include "core/undo_store.h"
#include "core/wave_header.h"
#include "test_support.h"

namespace {

// A frame is 4 bytes here, two channels of 2 bytes, which is where the factors of 4 in the byte
// counts below come from.
const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

// A temporary take file as a crash leaves it: its header still says what it
// said when the take was made, its data runs on.
void WriteCrashedTake(const std::filesystem::path& path, uint32_t headerFrames, uint32_t frames) {
    auto image = MakeWaveImage(kStereo16, RampSamples(frames, 2));
    // Only the header in front is written anew; the samples behind it stay. With headerFrames 0
    // and frames 500 the header claims no data while 2000 bytes follow.
    BuildWaveHeader(image.data(), kStereo16, headerFrames * kStereo16.blockAlign);
    WriteFileBytes(path, image);
}

// Of four candidates just one may come back. DATA78.TMP has three bytes and no header, while
// notes.TMP is a valid wave file whose name is not that of a take.
TEST(TakeRecovery, FindsOnlyTakesNoLiveInstanceHolds) {
    TTempDir dir;
    // Not used again, but it has to live until the search: the take counts as held only while its
    // object exists.
    auto live = MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
    WriteCrashedTake(dir / "DATA77.TMP", 0, 500);
    WriteFileBytes(dir / "DATA78.TMP", {1, 2, 3});  // no header a take writes
    WriteFileBytes(dir / "notes.TMP", MakeWaveImage(kStereo16, {0, 0}));
    const auto orphans = FindOrphanTakes(dir.Path());
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].path, dir / "DATA77.TMP");
    // The count comes from the size of the file, since the header still says 0: 2000 data bytes at
    // 4 a frame are 500.
    EXPECT_EQ(orphans[0].frames, 500u);
    EXPECT_EQ(orphans[0].format, kStereo16);
}

TEST(TakeRecovery, RepairGivesTheHeaderTheFramesTheFileHolds) {
    TTempDir dir;
    const auto path = dir / "DATA3.TMP";
    WriteCrashedTake(path, 0, 300);
    // A partly written last frame.
    auto bytes = ReadFileBytes(path);
    bytes.push_back(7);
    WriteFileBytes(path, bytes);
    const auto orphans = FindOrphanTakes(dir.Path());
    ASSERT_EQ(orphans.size(), 1u);
    ASSERT_TRUE(RepairOrphanTake(TestServices(), orphans[0]));
    TPcmFormat format;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(TestServices(), path, format, dataSize));
    EXPECT_EQ(dataSize, 300u * 4);
    EXPECT_EQ(FileSizeOf(path), 44u + 1200u);
    TSample take(TestServices(), nullptr, ClaimTestTakeNumber(dir.Path()), dir.Path(), false, false);
    ASSERT_TRUE(take.Load(path, nullptr));
    EXPECT_EQ(TakeSamples(take), RampSamples(300, 2));
}

TEST(TakeRecovery, DiscardRemovesTheTakeAndItsUndoAndSummaryFiles) {
    TTempDir dir;
    // Header and data agree here: a take needs no damage to be an orphan, only the lack of a live
    // owner.
    WriteCrashedTake(dir / "DATA12.TMP", 10, 10);
    const std::vector<std::string> gone = {"undo12-1.tmp", "undo12-37.tmp", "peaks12-1.tmp", "peaks12-2.tmp"};
    // These names would fall to a careless match: undo1-2.tmp shares its first five characters
    // with undo12-1.tmp. The whole number up to the dash has to be the take's.
    const std::vector<std::string> kept = {"undo13-1.tmp", "undo1-2.tmp", "peaks13-1.tmp"};
    for (const auto* names : {&gone, &kept})
        for (const std::string& name : *names) WriteFileBytes(dir / name, {1});
    DiscardOrphanTake(FindOrphanTakes(dir.Path()).at(0));
    EXPECT_FALSE(FileExists(dir / "DATA12.TMP"));
    for (const std::string& name : gone) EXPECT_FALSE(FileExists(dir / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(FileExists(dir / name)) << name;
}

TEST(TakeRecovery, AFallBackToATemporaryCopyIsHeldToo) {
    TTempDir dir;
    // A direct-edit take of a file with a LIST chunk works on a temporary copy.
    auto image = MakeWaveImage(kStereo16, RampSamples(20, 2));
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    image.insert(image.begin() + 36, list.begin(), list.end());
    PutLe32(&image[4], GetLe32(&image[4]) + 12);
    WriteFileBytes(dir / "user.wav", image);
    TSample take(TestServices(), nullptr, ClaimTestTakeNumber(dir.Path()), dir.Path(), true, false);
    ASSERT_TRUE(take.Load(dir / "user.wav", nullptr));
    ASSERT_FALSE(take.Store().DirectEdit());
    EXPECT_TRUE(FindOrphanTakes(dir.Path()).empty());
}

}  // namespace

namespace {

namespace fs = std::filesystem;

TEST(TakeState, WhatTheStateFileSaysReadsBackAsItWasWritten) {
    TTempDir dir;
    const fs::path path = TTakeState::PathFor(dir.Path(), 4);
    EXPECT_EQ(path, dir / "state4.txt");
    TUndoRecord record;
    record.name = "My Effect: 50% wet";
    record.channel = 1;
    record.from = 12;
    record.spanNow = 2306;
    record.spanBack = 3456;
    record.lengthNow = 8850;
    record.lengthBack = 10000;
    record.silenceNow = 7;
    record.silenceBack = 1;
    record.emptyBack = true;
    record.inPlace = true;
    record.markBack = {5, 6};
    record.viewBack = {0, 9000};
    record.file = dir / "undo4-3.tmp";
    record.bytes = 6912;
    TUndoRecord paste;
    paste.name = "Paste";
    TSoundTags tags;
    tags.Set(TTagField::Title, "Two\nlines \\n and a backslash");
    tags.Set(TTagField::Genre, "Jazz");
    {
        TTakeState state;
        state.Attach(path);
        state.SetSource("/home/u/a\\b\nc d.wav", "WAVE");
        state.SetChanged(true);
        state.SetRunning("My Effect: 50% wet");
        state.SetTags(tags);
        state.SetHistory({{record, true}}, {{paste, true}}, TTakeStateData::TUndo{record, false});
        state.Keep();
    }
    TTakeStateData data;
    ASSERT_TRUE(ReadTakeState(path, data));
    EXPECT_EQ(data.source, "/home/u/a\\b\nc d.wav");
    EXPECT_EQ(data.format, "WAVE");
    EXPECT_TRUE(data.changed);
    EXPECT_EQ(data.running, "My Effect: 50% wet");
    EXPECT_EQ(data.tags, tags);
    ASSERT_EQ(data.undo.size(), 1u);
    const TUndoRecord& r = data.undo[0].record;
    EXPECT_EQ(r.name, record.name);
    EXPECT_EQ(r.channel, 1);
    EXPECT_EQ(r.from, 12u);
    EXPECT_EQ(r.spanNow, 2306u);
    EXPECT_EQ(r.spanBack, 3456u);
    EXPECT_EQ(r.lengthNow, 8850u);
    EXPECT_EQ(r.lengthBack, 10000u);
    EXPECT_EQ(r.silenceNow, 7u);
    EXPECT_EQ(r.silenceBack, 1u);
    EXPECT_TRUE(r.emptyBack);
    EXPECT_TRUE(r.inPlace);
    EXPECT_EQ(r.markBack, (TFrameRange{5, 6}));
    EXPECT_EQ(r.viewBack, (TFrameRange{0, 9000}));
    EXPECT_EQ(r.file, "undo4-3.tmp");  // the name only, in the take's directory
    EXPECT_EQ(r.bytes, 6912u);
    EXPECT_TRUE(data.undo[0].complete);
    ASSERT_EQ(data.redo.size(), 1u);
    EXPECT_EQ(data.redo[0].record.name, "Paste");
    EXPECT_TRUE(data.redo[0].record.file.empty());
    ASSERT_TRUE(data.pending.has_value());
    EXPECT_FALSE(data.pending->complete);
    // Not a state file, or a hostile one: no crash, nothing taken from it.
    WriteFileBytes(dir / "other.txt", {'x', '\n'});
    EXPECT_FALSE(ReadTakeState(dir / "other.txt", data));
    const std::string hostile = "tamsora-take-state 2\ntag nosuch x\ntag title\nundo 1 2 3 x\nredo 1 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 f n\n"
                                "undo 1 -1 0 0 0 0 99999999999 0 0 0 0 0 0 0 0 0 f n\nchanged 1\n";
    WriteFileBytes(dir / "hostile.txt", std::vector<uint8_t>(hostile.begin(), hostile.end()));
    ASSERT_TRUE(ReadTakeState(dir / "hostile.txt", data));
    EXPECT_TRUE(data.undo.empty());
    EXPECT_TRUE(data.redo.empty());
    EXPECT_TRUE(data.changed);
    EXPECT_TRUE(data.tags.Empty());
}

// An operation's name reads back as written, blanks and escapes included.
TEST(TakeState, AnUndoRecordsNameReadsBackWhateverItHolds) {
    TTempDir dir;
    for (const char* name : {" leading blank", "  two blanks", "trailing ", "\\ back\\slash\\", "line\nbreak", ""}) {
        TTakeStateData::TUndo undo;
        undo.record.name = name;
        undo.record.file = "undo1-1.tmp";
        TTakeState state;
        state.Attach(dir / "state1.txt");
        state.SetHistory({undo}, {}, std::nullopt);
        TTakeStateData data;
        ASSERT_TRUE(ReadTakeState(dir / "state1.txt", data));
        ASSERT_EQ(data.undo.size(), 1u) << name;
        EXPECT_EQ(data.undo[0].record.name, name);
        EXPECT_EQ(data.undo[0].record.file, "undo1-1.tmp");
    }
}

// A record's file is a name in the take's directory: a record naming one
// anywhere else is not taken (written again, it would name another file).
TEST(TakeState, AnUndoRecordWhoseFileLiesElsewhereIsNotTaken) {
    TTempDir dir;
    const struct {
        const char* file;
        bool taken;
    } cases[] = {
        {"undo1-1.tmp", true}, {"-", true},      {"sub/undo1-1.tmp", false}, {"undo1-1./mp", false},
        {"/etc/passwd", false}, {"../undo1-1.tmp", false}, {".", false},      {"..", false},
    };
    for (const auto& c : cases) {
        const std::string text =
            std::string("tamsora-take-state 2\nundo 1 -1 0 4 4 8 8 0 0 0 0 0 4 0 8 16 ") + c.file + " Cut\n";
        WriteFileBytes(dir / "state1.txt", std::vector<uint8_t>(text.begin(), text.end()));
        TTakeStateData data;
        ASSERT_TRUE(ReadTakeState(dir / "state1.txt", data)) << c.file;
        EXPECT_EQ(data.undo.size(), c.taken ? 1u : 0u) << c.file;
    }
}

// A take's state file follows what happens to it: the source it was loaded
// from or saved as, its changes, the operation under way and its history.
TEST(TakeState, ATakeKeepsItsStateFileUpToDate) {
    TTempDir dir, user;
    const fs::path source = user / "f.wav";
    std::vector<uint8_t> wave = MakeWaveImage(kStereo16, RampSamples(100, 2));
    const std::string list("LIST\x12\0\0\0INFOIART\x06\0\0\0Band\0\0", 26);
    wave.insert(wave.end(), list.begin(), list.end());
    PutLe32(&wave[4], uint32_t(wave.size() - 8));
    WriteFileBytes(source, wave);
    TSample take(TestServices(), nullptr, ClaimTestTakeNumber(dir.Path()), dir.Path(), false, false);
    const fs::path path = TTakeState::PathFor(dir.Path(), take.TakeNumber());
    const auto state = [&] {
        TTakeStateData data;
        EXPECT_TRUE(ReadTakeState(path, data));
        return data;
    };
    ASSERT_TRUE(take.Load(source, nullptr));
    EXPECT_EQ(state().source, source);
    EXPECT_FALSE(state().changed);
    EXPECT_EQ(state().tags.Get(TTagField::Artist), "Band");
    TUndoStore undo(dir.Path(), take.TakeNumber(), take, nullptr, true);
    take.Mark().Set(10, 20);
    {
        ASSERT_EQ(MuteCommand(take, undo, nullptr), TCommandResult::Done);
        EXPECT_TRUE(state().changed);
        EXPECT_EQ(state().running, "");
        ASSERT_EQ(state().undo.size(), 1u);
        EXPECT_EQ(state().undo[0].record.name, "Mute");
        EXPECT_EQ(state().undo[0].record.file, "undo" + std::to_string(take.TakeNumber()) + "-1.tmp");
        EXPECT_TRUE(state().undo[0].complete);
        EXPECT_FALSE(state().pending.has_value());
        TRunningOperation running(take.State(), "Echo");
        EXPECT_EQ(state().running, "Echo");
    }
    EXPECT_EQ(state().running, "");
    ASSERT_EQ(UndoCommand(take, undo), TCommandResult::Done);
    EXPECT_TRUE(state().undo.empty());
    ASSERT_EQ(state().redo.size(), 1u);
    EXPECT_EQ(state().redo[0].record.name, "Mute");
    ASSERT_TRUE(take.Save(user / "g.wav", nullptr));
    EXPECT_EQ(state().source, user / "g.wav");
    EXPECT_FALSE(state().changed);
}

TEST(TakeRecovery, TheStateBeforeAnInterruptionIsOfferedOnlyWhenItsUndoDataGivesItBack) {
    TTempDir dir;
    // A take of 300 frames whose "Echo" over [100, 200) was under way.
    const auto orphanWith = [&](auto change) {
        WriteCrashedTake(dir / "DATA5.TMP", 0, 300);
        WriteFileBytes(dir / "undo5-1.tmp", std::vector<uint8_t>(100 * 4, 0));
        TTakeState state;
        state.Attach(TTakeState::PathFor(dir.Path(), 5));
        TTakeStateData::TUndo undo;
        undo.record.name = "Echo";
        undo.record.from = 100;
        // 100 frames of 4 bytes make the 400 bytes of the file written above and of the record's
        // byte count. Several refused cases below upset this agreement.
        undo.record.spanBack = 100;
        undo.record.lengthBack = 300;
        undo.record.inPlace = true;
        undo.record.file = "undo5-1.tmp";
        undo.record.bytes = 100 * 4;
        undo.complete = true;
        std::string running = "Echo";
        // Runs after the defaults are set and before they are written, so that a case spells out
        // only what differs.
        change(undo, running);
        state.SetChanged(true);
        state.SetRunning(running);
        state.SetHistory({}, {}, undo);
        state.Keep();
        // The program names a file by its name alone; a hostile state file might not.
        if (undo.record.file.has_parent_path()) {
            std::string text = ReadFileText(state.Path());
            // The state writer keeps only the file's name, so a path has to be put into the text
            // by hand. The name has 11 characters and a space on either side, hence 13.
            text.replace(text.find(" undo5-1.tmp "), 13, " " + undo.record.file.string() + " ");
            WriteFileBytes(state.Path(), std::vector<uint8_t>(text.begin(), text.end()));
        }
        const auto orphans = FindOrphanTakes(dir.Path());
        EXPECT_EQ(orphans.size(), 1u);
        // EXPECT_EQ goes on after a failure, and ASSERT cannot be used in a lambda that returns a
        // value, so an empty list must not be indexed here.
        return orphans.empty() ? TOrphanTake{} : orphans[0];
    };
    using TUndo = TTakeStateData::TUndo;
    struct {
        const char* what;
        std::function<void(TUndo&, std::string&)> change;
        bool offered;
    } cases[] = {
        {"complete, in place", [](TUndo&, std::string&) {}, true},
        {"to the take's end, all of it saved",
         [](TUndo& u, std::string&) {
             u.record.inPlace = false;
             // The span now ends at 100 + 100 = 200, the old end of the take. All that lay from
             // frame 100 on is in the undo file, so a change of length does no harm.
             u.record.lengthBack = 200;
         },
         true},
        {"still being saved", [](TUndo& u, std::string&) { u.complete = false; }, false},
        {"a length change inside the take", [](TUndo& u, std::string&) { u.record.inPlace = false; }, false},
        {"in place, but the take grew in one channel", [](TUndo& u, std::string&) {
             // The file holds 300 frames where the take had 250, and the record covers one
             // channel. Being in place is not enough to be offered then.
             u.record.channel = 0;
             u.record.lengthBack = 250;
         }, false},
        {"made for another operation", [](TUndo&, std::string& running) { running = "Undo"; }, false},
        {"nothing under way", [](TUndo&, std::string& running) { running = ""; }, false},
        {"its file elsewhere", [](TUndo& u, std::string&) { u.record.file = "../undo5-1.tmp"; }, false},
        {"its file short", [](TUndo& u, std::string&) { u.record.bytes = 101 * 4; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TOrphanTake orphan = orphanWith(c.change);
        EXPECT_EQ(orphan.UndoBeforeInterruption().has_value(), c.offered);
        // This holds in refused cases too: the changed flag decides it, not whether the undo data
        // can be used.
        EXPECT_TRUE(orphan.HoldsUnsavedChanges());
        // No source was set, so the label has no file name to show.
        EXPECT_EQ(orphan.Label(), "New take \u2014 unsaved changes");
        DiscardOrphanTake(orphan);
        // The next case writes the same names again and needs an empty directory. The undo file
        // goes even where the record names a path elsewhere.
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}

TEST(TakeRecovery, RestoringGivesBackTheTakeAsItWasBeforeTheInterruptedEffect) {
    TTempDir dir;
    const std::vector<int16_t> before = RampSamples(300, 2);
    {
        auto take = MakeTake(dir.Path(), kStereo16, before);
        TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
        take->Mark().Set(100, 200);
        take->State().SetRunning("Echo");
        undo.Record("Echo", 100, 100, TUndoChange::InPlace);
        // Half the effect got done when the program stopped.
        ASSERT_TRUE(take->MuteRange(nullptr));
        take->KeepForRecovery();
        undo.Keep();
    }
    const auto orphans = FindOrphanTakes(dir.Path());
    ASSERT_EQ(orphans.size(), 1u);
    ASSERT_TRUE(orphans[0].UndoBeforeInterruption().has_value());
    TSample take(TestServices(), nullptr, ClaimTestTakeNumber(dir.Path()), dir.Path(), false, false);
    ASSERT_TRUE(RepairOrphanTake(TestServices(), orphans[0]));
    ASSERT_TRUE(take.Load(orphans[0].path, nullptr));
    EXPECT_NE(TakeSamples(take), before);
    ASSERT_TRUE(RestoreStateBeforeInterruption(take, orphans[0], nullptr));
    EXPECT_EQ(TakeSamples(take), before);
    EXPECT_EQ(SummaryMismatch(take, dir.Path()), "");
}

// A take a crash left with its history complete is recovered with it: every
// record taken back and done again, whether it was opened as the
// interrupted operation left it or as it was before.
TEST(TakeRecovery, ARecoveredTakeKeepsItsHistory) {
    TTempDir dir;
    const std::vector<int16_t> original = RampSamples(1000, 2);
    std::vector<int16_t> afterMute, beforeEcho;
    for (const bool interrupted : {false, true})
        for (const bool before : {false, true}) {
            if (!interrupted && before) continue;
            SCOPED_TRACE(std::string(interrupted ? "interrupted" : "between operations") + (before ? ", before" : ""));
            {
                auto take = MakeTake(dir.Path(), kStereo16, original);
                TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
                take->Mark().Set(100, 200);
                ASSERT_EQ(MuteCommand(*take, undo, nullptr), TCommandResult::Done);
                afterMute = TakeSamples(*take);
                take->SetChannelSelection(1);
                take->Mark().Set(300, 350);
                ASSERT_EQ(DeleteCommand(*take, undo, nullptr), TCommandResult::Done);
                take->SetChannelSelection(3);
                take->Mark().Set(0, 500);
                ASSERT_EQ(DeleteCommand(*take, undo, nullptr), TCommandResult::Done);
                ASSERT_EQ(UndoCommand(*take, undo), TCommandResult::Done);  // a redo to keep
                beforeEcho = TakeSamples(*take);
                if (interrupted) {
                    take->Mark().Set(0, 100);
                    take->State().SetRunning("Echo");
                    undo.Record("Echo", 0, 100, TUndoChange::InPlace);
                    ASSERT_TRUE(take->MuteRange(nullptr));
                }
                take->KeepForRecovery();
                undo.Keep();
            }
            const auto orphans = FindOrphanTakes(dir.Path());
            ASSERT_EQ(orphans.size(), 1u);
            const TOrphanTake& orphan = orphans[0];
            ASSERT_TRUE(RepairOrphanTake(TestServices(), orphan));
            TSample take(TestServices(), nullptr, ClaimTestTakeNumber(dir.Path()), dir.Path(), false, false);
            ASSERT_TRUE(take.Load(orphan.path, nullptr));
            if (before) {
                ASSERT_TRUE(RestoreStateBeforeInterruption(take, orphan, nullptr));
            }
            TUndoStore undo(dir.Path(), take.TakeNumber(), take, nullptr, true);
            TRecoveredHistory history = RecoveredHistory(orphan, before);
            const size_t undos = interrupted && !before ? 3 : 2, redos = interrupted ? 0 : 1;
            ASSERT_EQ(history.undo.size(), undos);
            ASSERT_EQ(history.redo.size(), redos);
            undo.Adopt(std::move(history.undo), std::move(history.redo));
            DiscardOrphanTake(orphan);
            ASSERT_EQ(undo.UndoRecords().size(), undos);
            if (interrupted && !before) {
                ASSERT_EQ(UndoCommand(take, undo), TCommandResult::Done);
                EXPECT_EQ(TakeSamples(take), beforeEcho);
            }
            ASSERT_EQ(UndoCommand(take, undo), TCommandResult::Done);
            EXPECT_EQ(TakeSamples(take), afterMute) << "the one-channel delete";
            ASSERT_EQ(UndoCommand(take, undo), TCommandResult::Done);
            EXPECT_EQ(TakeSamples(take), original);
            while (undo.RedoAvailable()) ASSERT_EQ(RedoCommand(take, undo), TCommandResult::Done);
            EXPECT_EQ(TakeSamples(take).size(), (interrupted ? 1000u : 500u) * 2);
        }
    // A record whose file went missing: the take comes back without a history.
    {
        auto take = MakeTake(dir.Path(), kStereo16, original);
        TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
        take->Mark().Set(100, 200);
        ASSERT_EQ(MuteCommand(*take, undo, nullptr), TCommandResult::Done);
        fs::remove(undo.UndoRecords().back().file);
        take->KeepForRecovery();
        undo.Keep();
    }
    const auto orphans = FindOrphanTakes(dir.Path());
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_TRUE(RecoveredHistory(orphans[0], false).undo.empty());
    DiscardOrphanTake(orphans[0]);
}

// When a signal ends the desktop program, a take with unsaved changes stays
// for recovery, its header made right; any other take's files go.
TEST(TakeRecovery, AtExitOnlyTakesWithUnsavedChangesAreKept) {
    TTempDir dir;
    auto changed = MakeTake(dir.Path(), kStereo16, RampSamples(300, 2));
    auto unchanged = MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
    TUndoStore changedUndo(dir.Path(), changed->TakeNumber(), *changed, nullptr, true);
    TUndoStore unchangedUndo(dir.Path(), unchanged->TakeNumber(), *unchanged, nullptr, true);
    changed->Mark().Set(0, 100);
    ASSERT_EQ(MuteCommand(*changed, changedUndo, nullptr), TCommandResult::Done);
    // Its last change still sits in the store's cache.
    ASSERT_TRUE(changed->Store().Open());
    changed->WriteSample(200, 0, 1234);
    SettleTakeAtExit(*changed, changedUndo);
    SettleTakeAtExit(*unchanged, unchangedUndo);
    const fs::path unchangedFile = unchanged->Store().Path();
    EXPECT_FALSE(fs::exists(unchangedFile));
    EXPECT_FALSE(fs::exists(TTakeState::PathFor(dir.Path(), unchanged->TakeNumber())));
    changed.reset();
    unchanged.reset();
    const auto orphans = FindOrphanTakes(dir.Path());
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_TRUE(orphans[0].HoldsUnsavedChanges());
    TPcmFormat format;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(TestServices(), orphans[0].path, format, dataSize));
    EXPECT_EQ(dataSize, 300u * 4);
    TSample take(TestServices(), nullptr, ClaimTestTakeNumber(dir.Path()), dir.Path(), false, false);
    ASSERT_TRUE(take.Load(orphans[0].path, nullptr));
    EXPECT_EQ(TakeSamples(take)[400], 1234);
    EXPECT_TRUE(fs::exists(dir / ("undo" + std::to_string(orphans[0].number) + "-1.tmp")));
}

}  // namespace
