#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/range_history.h"
#include "core/time_format.h"
#include "waveform_cache.h"

class TClipboard;
struct TClipReport;
class TSample;
class TStatusLine;
class TUndoStore;

// What a sample window must bring up to date after a change of its model.
struct TViewUpdate {
    bool redrawAll = false;  // waveform stale; repaint x 0 … W + 20 of the waveform rows
    bool eraseAll = false;   // the whole client area, erased first (the take became empty or got sound)
    bool stretch = false;    // waveform stale between stretchLeft and stretchRight (x)
    int stretchLeft = 0;
    int stretchRight = 0;
    bool scrollBar = false;    // scroll range or position changed
    bool statusTexts = false;  // mark, view or info text to be refreshed
    bool overlay = false;      // highlight, drag lines or play cursor changed; the waveform did not
    bool toggles = false;      // a toolbar toggle changed or was put back

    TViewUpdate& operator|=(const TViewUpdate& other);
    bool Any() const;
};

// Pixels [left, right) × [top, bottom).
struct TRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TRect&) const = default;
};

// Client x from … to, both included.
struct TSpan {
    int from = 0, to = 0;
    bool operator==(const TSpan&) const = default;
};

// The five status lines below the waveform: side by side, or only the info
// text when the window is too narrow.
struct TStatusRow {
    bool allShown = false;
    int y = 0;
    static constexpr int kHeight = 17;
    TSpan markLabel, markText, viewLabel, viewText, info;
};

struct TStatusTexts {
    std::string mark;
    std::string view;
    bool hasInfo = false;  // the info text shows the format only while the take is idle
    std::string info;
};

enum class TSpaceAction { Play, Stop };

// The keys that move the mark or the view (TSampleView::PressKey).
enum class TViewKey { Left, Right, PageUp, PageDown, Home, End };

// One button of the toolbar row: slot k lies at x 7 + 34·k, y 3, 34 × 22
// pixels. Record, Play, Stop, gap, Cut, Copy, Paste, gap, Zoom, All,
// Previous, gap, first and second channel; one-channel takes stop after the
// third gap.
enum class TToolId : uint16_t {
    Record = 200,
    Play = 201,
    Stop = 202,
    Cut = 203,
    Copy = 204,
    Paste = 205,
    Zoom = 206,
    All = 207,
    Previous = 208,
    FirstChannel = 209,
    SecondChannel = 210,
};
struct TToolSlot {
    TToolId id;
    int x;
    bool toggle;
    static constexpr int kY = 3, kWidth = 34, kHeight = 22;
};
std::vector<TToolSlot> ToolbarSlots(int channels);
// What a toolbar button is called and what it does, for assistive technology.
const char* ToolName(TToolId id);
const char* ToolDescription(TToolId id);

// Everything a sample window computes about its take, without the window:
// the view and its history, the layout, the mapping between client x and
// frames, marking and zooming with the mouse, the toolbar toggles, the scroll
// bar, the status texts and the mark and view commands. Every change says
// what the window has to redraw.
class TSampleView {
public:
    static constexpr int kWaveLeft = 10;
    static constexpr int kRulerHeight = 25;
    static constexpr int kWaveGap = 10;
    static constexpr uint32_t kOpeningSeconds = 20;
    static constexpr uint32_t kSnapFrames = 1000;
    static constexpr int kScrollLimit = 32767;
    static constexpr int kPageSteps = 10;

    // screenWidth: the full-screen client width, the columns of the display cache.
    TSampleView(TSample& take, TTimeFormat timeFormat, bool timeRuler, int screenWidth);

    // A new window: at most the first 20 seconds shown, nothing marked (the
    // position at the start), both channels selected.
    TViewUpdate Setup();
    void SetTimeFormat(TTimeFormat format) { timeFormat_ = format; }
    TTimeFormat TimeFormat() const { return timeFormat_; }
    void SetTimeRuler(bool on) { timeRuler_ = on; }

    // The take has sound to show: it is not empty, or a recording fills it.
    bool ShowsSound() const;

    // ---- Layout (client pixels) ----
    // right and bottom of the client area, c the horizontal scroll bar's height.
    void SetClientSize(int right, int bottom, int scrollBarHeight);
    // The level meters' strip between the scroll bar and the status row, 0
    // when they are not shown: the waveform gives up that much height, down
    // to MinimumClientHeight, which the window keeps.
    void SetMeterHeight(int height) { meterHeight_ = height; }
    int MeterHeight() const { return meterHeight_; }
    // Where the meters go: the width of the scroll bar, below it.
    TRect MeterRect() const;
    int RulerHeight() const;  // R
    int WaveWidth() const;      // W
    int WaveHeight() const;     // H
    int ChannelHeight() const;  // h
    int ChannelTop(int channel) const;
    TWaveArea WaveArea() const;
    // The sunken frame of a channel; the last one encloses the scroll bar.
    TRect ChannelFrame(int channel) const;
    TRect ScrollBarRect() const;
    // Bottom of the waveform rows, for redraws of a stretch.
    int WaveformBottom() const { return RulerHeight() + WaveHeight() + 20; }
    // markersWidth, rangeWidth: widths of "Markers" and of a range's text
    // (ZeroRangeText) in the status font.
    TStatusRow StatusRow(int markersWidth, int rangeWidth) const;
    // The empty range at the start in the time format, as wide as the texts
    // of most ranges: what an empty take shows, and the measure of the fields.
    std::string ZeroRangeText() const;
    // The client height at which every channel is kUsableChannelHeight high
    // under the toolbar and the ruler (when the setting is on), with the
    // scroll bar, the meters' strip (when shown) and the status row below:
    // the least the window keeps.
    int MinimumClientHeight(int scrollBarHeight) const;
    static constexpr int kUsableChannelHeight = 40;

    // ---- Mapping between client x and frames, both rounding to the nearest ----
    uint32_t ScreenToFrame(int x) const;
    // −1 outside the view.
    int FrameToScreen(uint32_t frame) const;
    // Frames first … last that a repaint of x left … right covers.
    struct TFrameSpan {
        uint32_t first, last;
    };
    TFrameSpan PaintFrames(int left, int right) const;

    // ---- Status texts ----
    // The info text, while the take is idle: the clip report of the last
    // command, when it had one, else the take's format.
    TStatusTexts StatusTexts() const;
    // What the last command clamped ("Echo: 13203 samples clipped (0.3 %)"),
    // empty when it clamped nothing; it stands until the next command.
    void SetClipReport(std::string text) { clipReport_ = std::move(text); }
    const std::string& ClipReport() const { return clipReport_; }
    std::string PlayingText(uint32_t position) const;
    std::string RecordingText(uint32_t position) const;

    // ---- What is drawn over the waveform ----
    bool MarkersVisible() const { return markersVisible_; }
    // The highlight of the mark in a channel; empty when the channel is not selected.
    TRect HighlightRect(int channel) const;
    bool ChannelSelected(int channel) const;
    // Drag lines and the play cursor are drawn only for 10 < x < W + 10.
    bool LineVisible(int x) const { return x > kWaveLeft && x < WaveWidth() + kWaveLeft; }
    bool Dragging() const { return dragging_; }
    int AnchorX() const { return anchorX_; }  // −1 after an automatic scroll
    int LastX() const { return lastX_; }
    uint32_t AnchorFrame() const { return anchorFrame_; }

    // ---- Mouse ----
    // updatePending: the window still has an area waiting to be repainted.
    TViewUpdate PressLeft(int x, int y, bool updatePending);
    TViewUpdate MoveMouse(int x);
    TViewUpdate ReleaseLeft(int x, bool shift);
    TViewUpdate PressRight(int x);

    // Record on a take with sound asks before overwriting from the mark's start.
    bool RecordAsksOverwrite() const;

    // ---- Keys ----
    TSpaceAction SpaceAction() const;
    bool EscapeAsksHalt() const;
    // After the user confirmed the halt question.
    TViewUpdate Halt();
    // Home and End while playing, p the playback position.
    TViewUpdate MarkStartAt(uint32_t p);
    TViewUpdate MarkEndAt(uint32_t p);
    // The keys of a sound editor, while the take is not playing. Left and
    // Right move the cursor (a mark of length 0) by kKeySteps-th of the view,
    // or to the start or end of a marked range; Home and End to the take's
    // start and end; PageUp and PageDown move the view by its length. With
    // Shift they extend the mark instead: the end that keys moved last, or
    // for a mark made otherwise its end (Right, End, PageDown) or start. The
    // view follows the cursor. The first change of a run of key presses adds
    // one mark history entry. Refused while the take is empty or changing or
    // a drag runs.
    TViewUpdate PressKey(TViewKey key, bool shift);
    static constexpr uint32_t kKeySteps = 50;

    // ---- Wheel: angles in eighths of a degree, 120 a notch ----
    // Scrolls the view a tenth of its length per notch, towards the start for
    // positive angles (horizontal ones from touchpads and Shift+wheel too);
    // with zoom, zooms in (positive) or out by kZoomStep per notch around the
    // frame under client x. Neither adds a view history entry.
    TViewUpdate Wheel(int angleX, int angleY, bool zoom, int x);
    static constexpr double kZoomStep = 2;
    // Zoom In (steps 1) and Zoom Out (−1) by kZoomStep a step around the
    // cursor (the mark's start) where the view shows it, else around the
    // view's middle; no view history entry.
    TViewUpdate ZoomAtCursor(int steps);
    // The shortest view zooming reaches.
    static constexpr uint32_t kMinZoomFrames = 16;

    // ---- Toggles ----
    bool ZoomDown() const { return zoomDown_; }
    // Button 206 changed to down; command 304 flips it.
    TViewUpdate SetZoom(bool down);
    TViewUpdate FlipZoom() { return SetZoom(!zoomDown_); }
    // channel 0: toggle 209, 1: toggle 210.
    bool ChannelPressed(int channel) const { return channelPressed_[channel & 1]; }
    // The toggle was clicked (it flipped); the model may put it back.
    TViewUpdate ClickChannelToggle(int channel);
    TViewUpdate SelectBothChannels();

    // ---- Scroll bar: positions 0 … ScrollRange(), ScrollUnit() frames each ----
    TViewUpdate UpdateScrollBar();
    uint32_t ScrollUnit() const { return scrollUnit_; }
    int ScrollRange() const { return scrollRange_; }
    int ScrollPosition() const { return scrollPosition_; }
    TViewUpdate ScrollTo(int position);
    // Line steps ±1, page steps ±10.
    TViewUpdate ScrollBy(int steps) { return ScrollTo(scrollPosition_ + steps); }

    // ---- Paint ----
    // The paint after the layout, for a repaint of client x left … right of a
    // take that is not computing its display: opens the take's file (false
    // when that fails: the window closes), draws the time ruler when it is on
    // and the waveform, computed when stale (for the whole view after an
    // abandoned computation, else for the repaint's frames) or from the cache.
    bool PaintWaveform(TWaveformSink& sink, int left, int right);

    // ---- Waveform staleness ----
    TWaveformDisplay& Display() { return display_; }
    const TWaveformDisplay& Display() const { return display_; }
    bool WaveformStale() const { return waveformStale_; }
    void SetWaveformStale(bool stale) { waveformStale_ = stale; }
    TViewUpdate RedrawStretch(uint32_t from, uint32_t to);
    TViewUpdate RedrawAll();

    // ---- Mark and view commands ----
    TViewUpdate MarkAll();       // 208
    TViewUpdate MarkView();      // 209
    TViewUpdate MarkPrevious();  // 210
    TViewUpdate ViewAll();       // 301
    TViewUpdate ViewMarked();    // 302
    TViewUpdate ViewPrevious();  // 303
    TViewUpdate AllButton();       // toolbar 207
    TViewUpdate PreviousButton();  // toolbar 208

    // ---- Edit commands (sample_view_commands.cpp): the take's command, then the view ----
    TViewUpdate Cut(TUndoStore& undo, TClipboard& clipboard, TStatusLine* status);
    TViewUpdate Copy(TClipboard& clipboard, TStatusLine* status);
    TViewUpdate Delete(TUndoStore& undo, TStatusLine* status);
    TViewUpdate Paste(TUndoStore& undo, TClipboard& clipboard, TStatusLine* status);
    // Volumes are amplitude factors; clips, when given, gets the clamped samples.
    TViewUpdate Mix(TUndoStore& undo, TClipboard& clipboard, double takeVolume, double clipboardVolume,
                    TStatusLine* status, TClipReport* clips = nullptr);
    TViewUpdate Mute(TUndoStore& undo, TStatusLine* status);
    // Undoes (or redoes) steps records of the take's history, fewer when one
    // fails; said gets the status line's text of what was done.
    TViewUpdate StepHistory(TUndoStore& undo, bool redo, uint32_t steps, std::string* said = nullptr);
    TViewUpdate Undo(TUndoStore& undo, std::string* said = nullptr) { return StepHistory(undo, false, 1, said); }
    TViewUpdate Redo(TUndoStore& undo, std::string* said = nullptr) { return StepHistory(undo, true, 1, said); }
    TViewUpdate CopyToFile(const std::filesystem::path& target, TStatusLine* status);
    // path empty: the file dialog was cancelled.
    TViewUpdate PasteFromFile(TUndoStore& undo, const std::filesystem::path& path, TStatusLine* status);

    // ---- Transport ----
    // While a take plays or records, the view follows the position page by
    // page when it leaves the view, until the user moves the view.
    void StartPlayCursor(uint32_t segmentStart);
    // Timer tick while playing, p the playback position.
    TViewUpdate AdvancePlayCursor(uint32_t p);
    // A recording has started at the mark's start: the view shows the page
    // it fills (for an empty take the first 20 seconds from there).
    TViewUpdate StartRecordingView();
    // Timer tick while recording, end the frame after the last one written:
    // the stretch written since the last tick is drawn.
    TViewUpdate AdvanceRecording(uint32_t end);
    // x of the play cursor, −1 when none is drawn.
    int PlayCursorX() const;
    uint32_t PlayPosition() const { return playPosition_; }
    // The recording has been closed: all marked, the first 20 seconds shown.
    TViewUpdate RecordingEnded();

    TRangeHistory& View() { return view_; }
    const TRangeHistory& View() const { return view_; }

private:
    TViewUpdate MarkRange(uint32_t from, uint32_t to);
    TViewUpdate ShowRange(uint32_t from, uint32_t to);
    // Scroll bar, status texts and the whole waveform after a change of the view.
    TViewUpdate ViewChanged();
    TViewUpdate AfterRemoval();
    void CollapseMark(uint32_t at);
    TViewUpdate AfterPaste(bool wasEmpty);
    // Moves the current view without a history entry.
    TViewUpdate MoveView(uint32_t from, uint32_t to);
    // Zooms by kZoomStep to the power of notches, frame f staying where it is.
    TViewUpdate ZoomAround(uint32_t f, double notches);
    // The page of the view's length that holds p, without a history entry;
    // limit > 0 keeps it inside the take.
    TViewUpdate PageTo(uint32_t p, uint32_t limit);
    void ShowOpening();
    std::string RangeText(const TRangeHistory& range) const;

    TSample& take_;
    TRangeHistory view_;
    TTimeFormat timeFormat_;
    bool timeRuler_;
    std::string clipReport_;
    int screenWidth_;
    TWaveformDisplay display_;

    int Channels() const;

    int clientRight_ = 0;
    int clientBottom_ = 0;
    int scrollBarHeight_ = 0;
    int meterHeight_ = 0;

    int anchorX_ = 0;
    int lastX_ = 0;
    uint32_t anchorFrame_ = 0;
    bool dragging_ = false;
    bool markersVisible_ = true;
    bool waveformStale_ = false;
    bool zoomDown_ = false;
    bool channelPressed_[2] = {true, true};
    uint32_t playPosition_ = 0;
    bool followTransport_ = false;  // the view follows playback or recording
    uint32_t recordedEnd_ = 0;      // the end of the recording as last drawn

    // The mark as the keys last left it, with its fixed end and the end they move.
    TViewUpdate KeyMark(uint32_t anchor, uint32_t caret);
    // Scrolls the view so that frame f shows.
    TViewUpdate ShowFrame(uint32_t f);
    bool keyMarkValid_ = false;
    uint32_t keyAnchor_ = 0, keyCaret_ = 0;

    uint32_t scrollUnit_ = 1;
    int scrollRange_ = 0;
    int scrollPosition_ = 0;
};
