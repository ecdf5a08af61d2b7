#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

class TRangeHistory;
class TSample;
class TStatusLine;

// A range of frames as the user had it marked or in view.
struct TFrameRange {
    uint32_t from = 0, to = 0;
    bool operator==(const TFrameRange&) const = default;
};

// One step of a take's history: what carries the take from the state it is
// in now back to the state the record was made in, byte for byte, together
// with the saved frames of that state in the record's own file.
//
// Between the two states, spanNow frames at from (now) stand for spanBack
// frames (back), in every channel, or in one channel of a stereo take only.
// Everything after the span moved with it unchanged. With whole frames the
// take's length differs by as much as the span does. With one channel, the
// channel's sound after the span is followed by silenceNow or silenceBack
// frames of silence at the take's end, and the other channel differs only by
// silence at the end of the longer state.
struct TUndoRecord {
    std::string name;
    int16_t channel = -1;  // −1: whole frames; 0 or 1: that channel of a stereo take
    uint32_t from = 0;
    uint32_t spanNow = 0;
    uint32_t spanBack = 0;
    uint32_t lengthNow = 0;  // the take's length, in frames
    uint32_t lengthBack = 0;
    uint32_t silenceNow = 0;
    uint32_t silenceBack = 0;
    bool emptyBack = false;  // the take's empty flag to give back
    // The change wrote only the span (or past the take's end, as a recording
    // does) and moved nothing: the saved frames give the take back however
    // far the change got.
    bool inPlace = false;
    TFrameRange markBack;
    TFrameRange viewBack;
    std::filesystem::path file;  // spanBack frames (of the one channel) as raw bytes, no header
    uint64_t bytes = 0;          // the file's size

    bool WholeFrames() const { return channel < 0; }
    // Whether the saved frames give the take back from any point of an
    // operation that was cut short: it changed the span in place, or the
    // span runs to the take's end.
    bool RestoresAnyInterruption() const { return inPlace || (WholeFrames() && from + spanBack >= lengthBack); }
    // The record of an operation cut short when the take is frames long, as
    // far as RestoresAnyInterruption allows: false when it does not.
    bool CompleteInterrupted(uint32_t frames);
    // Bytes per saved frame: a frame's, or one channel's sample.
    static uint32_t FrameBytes(const TSample& take, int channel);
};

enum class TApplyResult {
    Done,
    NotStarted,  // the take's frames could not be saved for the way back: nothing changed
    Broken,      // a step failed half way: the take holds neither state
};

// Saves a record's frames: count frames at from, whole or of one channel, into
// file (created). False after the message, or when cancelled with Escape.
bool SaveUndoFrames(TSample& take, int channel, uint32_t from, uint32_t count, const std::filesystem::path& file,
                    TStatusLine* status);

// Carries the take to the record's back state, restoring its mark and, when
// view is given, the view. With inverse, first saves what the take holds now
// into inverse->file and fills in the rest of the record that leads back
// here. text: the progress text of the copies.
TApplyResult ApplyUndoRecord(TSample& take, const TUndoRecord& record, TUndoRecord* inverse, TRangeHistory* view,
                             const std::string& text, TStatusLine* status);
