// The take state file reader: what it accepts, written again by the state
// file's writer, must read back as the same state, field for field.
#include <cstdlib>

#include "core/take_state.h"
#include "fuzz_support.h"

namespace {

bool SameRecord(const TUndoRecord& a, const TUndoRecord& b) {
    return a.name == b.name && a.channel == b.channel && a.from == b.from && a.spanNow == b.spanNow &&
           a.spanBack == b.spanBack && a.lengthNow == b.lengthNow && a.lengthBack == b.lengthBack &&
           a.silenceNow == b.silenceNow && a.silenceBack == b.silenceBack && a.emptyBack == b.emptyBack &&
           a.inPlace == b.inPlace && a.markBack == b.markBack && a.viewBack == b.viewBack && a.file == b.file &&
           a.bytes == b.bytes;
}

bool SameUndo(const TTakeStateData::TUndo& a, const TTakeStateData::TUndo& b) {
    return a.complete == b.complete && SameRecord(a.record, b.record);
}

bool SameHistory(const std::vector<TTakeStateData::TUndo>& a, const std::vector<TTakeStateData::TUndo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameUndo(a[i], b[i])) return false;
    return true;
}

bool SameState(const TTakeStateData& a, const TTakeStateData& b) {
    return a.source == b.source && a.format == b.format && a.changed == b.changed && a.tags == b.tags &&
           a.running == b.running && SameHistory(a.undo, b.undo) && SameHistory(a.redo, b.redo) &&
           a.pending.has_value() == b.pending.has_value() && (!a.pending || SameUndo(*a.pending, *b.pending));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = WriteFuzzInput(data, size, "state1.txt");
    TTakeStateData read;
    if (!ReadTakeState(path, read)) return 0;

    const auto written = FuzzDir() / "state2.txt";
    {
        TTakeState state;
        state.Attach(written);
        state.SetSource(read.source, read.format);
        state.SetChanged(read.changed);
        state.SetTags(read.tags);
        state.SetRunning(read.running);
        state.SetHistory(read.undo, read.redo, read.pending);
        TTakeStateData again;
        if (!ReadTakeState(written, again) || !SameState(read, again)) std::abort();
    }
    return 0;
}
