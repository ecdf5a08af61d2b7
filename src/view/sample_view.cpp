#include "sample_view.h"

#include <algorithm>
#include <cmath>

#include "core/app_context.h"
#include "core/sample.h"
#include "time_ruler.h"

// Flags are joined by OR, and two stretches become the one span that covers both: 10 to 20 with 50
// to 60 gives 10 to 60. The old value of stretch decides whether this side's bounds count, so it
// is set after both are worked out.
TViewUpdate& TViewUpdate::operator|=(const TViewUpdate& other) {
    if (other.stretch) {
        stretchLeft = stretch ? std::min(stretchLeft, other.stretchLeft) : other.stretchLeft;
        stretchRight = stretch ? std::max(stretchRight, other.stretchRight) : other.stretchRight;
        stretch = true;
    }
    redrawAll |= other.redrawAll;
    eraseAll |= other.eraseAll;
    scrollBar |= other.scrollBar;
    statusTexts |= other.statusTexts;
    overlay |= other.overlay;
    toggles |= other.toggles;
    return *this;
}

// The stretch bounds are left out, as they mean nothing unless stretch is set. AdvancePlayCursor
// uses this to see whether a page was turned.
bool TViewUpdate::Any() const {
    return redrawAll || eraseAll || stretch || scrollBar || statusTexts || overlay || toggles;
}

std::vector<TToolSlot> ToolbarSlots(int channels) {
    using I = TToolId;
    // A gap is the zero value of TToolId, so a real tool with that value would be left out of the
    // bar.
    constexpr TToolId kGap{};
    constexpr TToolId slots[] = {I::Record, I::Play, I::Stop, kGap, I::Cut, I::Copy, I::Paste, kGap,
                                 I::Zoom, I::All, I::Previous, kGap, I::FirstChannel, I::SecondChannel};
    // Twelve slots end before the two channel buttons. Gaps keep their number k, so they take a
    // full button width: Cut, at k = 4, starts at 7 + 4 * kWidth.
    const int count = channels == 2 ? 14 : 12;
    std::vector<TToolSlot> buttons;
    for (int k = 0; k < count; ++k)
        if (slots[k] != kGap)
            buttons.push_back({slots[k], 7 + TToolSlot::kWidth * k,
                               slots[k] == I::Zoom || slots[k] == I::FirstChannel || slots[k] == I::SecondChannel});
    return buttons;
}

const char* ToolName(TToolId id) {
    switch (id) {
        case TToolId::Record: return "Record";
        case TToolId::Play: return "Play";
        case TToolId::Stop: return "Stop";
        case TToolId::Cut: return "Cut";
        case TToolId::Copy: return "Copy";
        case TToolId::Paste: return "Paste";
        case TToolId::Zoom: return "Zoom";
        case TToolId::All: return "All";
        case TToolId::Previous: return "Previous";
        case TToolId::FirstChannel: return "First channel";
        case TToolId::SecondChannel: return "Second channel";
    }
    // An id that matches no case gives an empty text, never null.
    return "";
}

const char* ToolDescription(TToolId id) {
    switch (id) {
        case TToolId::Record: return "Start recording at the mark";
        case TToolId::Play: return "Play the marked section, or from the mark to the end";
        case TToolId::Stop: return "Stop recording or playback";
        case TToolId::Cut: return "Remove marked section after copying it to the clipboard";
        case TToolId::Copy: return "Copy marked section to the clipboard";
        case TToolId::Paste: return "Paste section from clipboard at the mark";
        case TToolId::Zoom: return "Zoom mode: dragging chooses the section to view";
        case TToolId::All: return "Mark the entire recording; in zoom mode view it";
        case TToolId::Previous: return "Mark the previously marked section; in zoom mode view the previous section";
        case TToolId::FirstChannel: return "Edit the first channel";
        case TToolId::SecondChannel: return "Edit the second channel";
    }
    return "";
}

TSampleView::TSampleView(TSample& take, TTimeFormat timeFormat, bool timeRuler, int screenWidth)
    : take_(take), timeFormat_(timeFormat), timeRuler_(timeRuler), screenWidth_(screenWidth) {}

void TSampleView::ShowOpening() {
    // Multiplied in 64 bits, since seconds times sample rate may not fit in 32. The minimum with
    // the take's length brings the value back into range, and a short take is shown whole.
    const uint64_t opening = uint64_t(kOpeningSeconds) * take_.Format().samplesPerSec;
    view_.Push(0, uint32_t(std::min<uint64_t>(opening, take_.Length())));
    view_.ClampTo(take_.Length());
}

TViewUpdate TSampleView::Setup() {
    display_.Allocate(take_.Services(), take_.Format().channels, screenWidth_);
    take_.SetChannelSelection(3);
    channelPressed_[0] = channelPressed_[1] = true;
    ShowOpening();
    take_.Mark().Clear();
    take_.Mark().Push(0, 0);
    take_.Mark().ClampTo(take_.Length());
    waveformStale_ = !take_.IsEmpty();
    TViewUpdate u = UpdateScrollBar();
    u.statusTexts = u.eraseAll = u.toggles = true;
    return u;
}

// Recording counts even while the take is still empty, so ruler and waveform can appear as soon as
// it runs.
bool TSampleView::ShowsSound() const {
    return !take_.IsEmpty() || take_.Transport().State() == kTransportRecording;
}

// ---- Layout ----

void TSampleView::SetClientSize(int right, int bottom, int scrollBarHeight) {
    clientRight_ = right;
    clientBottom_ = bottom;
    scrollBarHeight_ = scrollBarHeight;
}

// When nothing is shown the ruler takes no room and everything below moves up, so a change of
// ShowsSound needs the whole window redrawn.
int TSampleView::RulerHeight() const { return timeRuler_ && ShowsSound() ? kRulerHeight : 0; }

int TSampleView::WaveWidth() const { return clientRight_ - 21; }

int TSampleView::WaveHeight() const { return clientBottom_ - (scrollBarHeight_ + RulerHeight() + 52 + meterHeight_); }

// With a WaveHeight of 300 and two channels this gives 150 − 10 = 140 pixels. The tops lie 150
// apart, which leaves 10 pixels between the channels.
int TSampleView::ChannelHeight() const { return WaveHeight() / Channels() - 10; }

// At least 1, because the layout divides by it.
int TSampleView::Channels() const { return std::max<int>(take_.Format().channels, 1); }

int TSampleView::ChannelTop(int channel) const { return RulerHeight() + 30 + channel * WaveHeight() / Channels(); }

TWaveArea TSampleView::WaveArea() const {
    return {kWaveLeft, RulerHeight() + 30, WaveWidth(), ChannelHeight(), kWaveGap};
}

TRect TSampleView::ChannelFrame(int channel) const {
    const int top = ChannelTop(channel);
    // The last channel's frame reaches down around the scroll bar, which sits directly below that
    // channel.
    const int extra = channel == Channels() - 1 ? scrollBarHeight_ - 1 : 0;
    return {kWaveLeft, top, WaveWidth() + kWaveLeft, top + ChannelHeight() + extra};
}

TRect TSampleView::ScrollBarRect() const {
    const int y = ChannelTop(Channels() - 1) + ChannelHeight();
    return {9, y, 9 + WaveWidth() + 2, y + scrollBarHeight_};
}

TRect TSampleView::MeterRect() const {
    const TRect bar = ScrollBarRect();
    // Starts 4 pixels below the scroll bar and is 2 pixels lower than meterHeight_: 12 gives a
    // rectangle of 10.
    return {bar.left, bar.bottom + 4, bar.right, bar.bottom + 2 + meterHeight_};
}

int TSampleView::MinimumClientHeight(int scrollBarHeight) const {
    // From h = H / n − 10 and H = b − (c + R + 52 + meters).
    const int waveHeight = Channels() * (kUsableChannelHeight + 10);
    return waveHeight + scrollBarHeight + (timeRuler_ ? kRulerHeight : 0) + 52 + meterHeight_;
}

std::string TSampleView::ZeroRangeText() const { return timeFormat_.RangeText(0, 0, 1); }

TStatusRow TSampleView::StatusRow(int markersWidth, int rangeWidth) const {
    const int L = markersWidth + 10, V = rangeWidth + 10, W = WaveWidth();
    TStatusRow row;
    row.y = WaveHeight() + RulerHeight() + scrollBarHeight_ + 27 + meterHeight_;
    row.allShown = 2 * L + 2 * V + 50 <= W;
    if (!row.allShown) {
        row.info = {7, W + 13};
        return row;
    }
    row.markLabel = {7, 6 + L};
    row.markText = {7 + L, 6 + L + V};
    row.viewLabel = {7 + L + V, 6 + 2 * L + V};
    row.viewText = {7 + 2 * L + V, 6 + 2 * L + 2 * V};
    row.info = {7 + 2 * L + 2 * V, W + 12};
    return row;
}

// ---- Mapping ----

uint32_t TSampleView::ScreenToFrame(int x) const {
    const int W = WaveWidth();
    // A window too narrow for a waveform would otherwise lead to a division by zero or a negative
    // width.
    if (W <= 0) return view_.From();
    // For a view of 500 frames from 1000 on 100 pixels, 10 pixels into the wave give (5000 + 50) /
    // 100 + 1000, cut to 1050. An x outside the wave gives a frame outside the view, so callers
    // limit x or the result. The clamp keeps the conversion to uint32_t defined.
    const double f = std::trunc((double(x - kWaveLeft) * view_.Length() + W / 2) / W + view_.From());
    return uint32_t(std::clamp(f, 0.0, double(UINT32_MAX)));
}

int TSampleView::FrameToScreen(uint32_t frame) const {
    const uint32_t len = view_.Length();
    // −1 means not visible. The view's end still counts as visible and lands on the right edge; an
    // empty view has no positions at all.
    if (frame < view_.From() || frame > view_.To() || len == 0) return -1;
    return int(std::trunc((double(frame - view_.From()) * WaveWidth() + len / 2) / len)) + kWaveLeft;
}

TSampleView::TFrameSpan TSampleView::PaintFrames(int left, int right) const {
    return {std::max(ScreenToFrame(left), view_.From()), std::min(ScreenToFrame(right), view_.To())};
}

// ---- Status texts ----

std::string TSampleView::RangeText(const TRangeHistory& range) const {
    return timeFormat_.RangeText(range.From(), range.To(), take_.Format().samplesPerSec);
}

TStatusTexts TSampleView::StatusTexts() const {
    TStatusTexts texts;
    texts.hasInfo = true;
    if (!ShowsSound()) {
        texts.mark = texts.view = ZeroRangeText();
        texts.info = "Nothing is sampled";
        return texts;
    }
    texts.mark = RangeText(take_.Mark());
    texts.view = RangeText(view_);
    texts.hasInfo = take_.Activity() == kActivityIdle;
    if (texts.hasInfo && !clipReport_.empty()) {
        texts.info = clipReport_;
    } else if (texts.hasInfo) {
        const TPcmFormat& format = take_.Format();
        texts.info = std::to_string(format.samplesPerSec) + (format.channels == 1 ? " Hz, Mono, " : " Hz, Stereo, ") +
                     std::to_string(format.bitsPerSample) + " Bits";
    }
    return texts;
}

std::string TSampleView::PlayingText(uint32_t position) const {
    return "Playing - " + timeFormat_.Text(position, take_.Format().samplesPerSec);
}

std::string TSampleView::RecordingText(uint32_t position) const {
    return "Recording - " + timeFormat_.Text(position, take_.Format().samplesPerSec);
}

// ---- Overlay ----

bool TSampleView::ChannelSelected(int channel) const { return (take_.ChannelSelection() & ChannelBit(channel)) != 0; }

TRect TSampleView::HighlightRect(int channel) const {
    if (!ChannelSelected(channel)) return {};
    const TRangeHistory& mark = take_.Mark();
    const int right = WaveWidth() + kWaveLeft;
    int x1 = FrameToScreen(mark.From()), x2 = FrameToScreen(mark.To());
    // FrameToScreen gave −1 for ends outside the view; these four lines put them on the edge they
    // lie beyond. A mark that covers the view thus fills the full width.
    if (mark.From() < view_.From()) x1 = kWaveLeft;
    if (mark.To() < view_.From()) x2 = kWaveLeft;
    if (mark.To() > view_.To()) x2 = right;
    if (mark.From() > view_.To()) x1 = right;
    // Keeps an empty mark visible: at x = 50 it gives the columns 50 and 51, as the right side of
    // the rectangle is exclusive.
    if (x1 == x2 && x2 < right) ++x2;
    const int top = ChannelTop(channel);
    return {x1, top, x2 + 1, top + ChannelHeight() + 1};
}

// ---- Mouse ----

TViewUpdate TSampleView::PressLeft(int x, int y, bool updatePending) {
    TViewUpdate u;
    // An empty take keeps its channel toggles.
    if (take_.Format().channels == 2 && !take_.IsEmpty() && !zoomDown_ &&
        take_.Transport().State() == kTransportIdle) {
        const int middle = WaveHeight() / 2 + RulerHeight() + 25;
        const int16_t selection = take_.ChannelSelection();
        // With one channel selected, a press in the other channel's half switches the selection
        // over. With both selected (3) neither test holds. This happens before the drag is
        // considered, so u may report it even if no drag starts.
        if ((y < middle && selection == 2) || (y > middle && selection == 1)) {
            const bool first = selection == 2;
            channelPressed_[0] = first;
            channelPressed_[1] = !first;
            take_.SetChannelSelection(first ? 1 : 2);
            u.toggles = u.overlay = true;
        }
    }
    const int W = WaveWidth();
    if (take_.IsEmpty() || take_.IsChanging() || updatePending || x < kWaveLeft || x > W + kWaveLeft || y < 30 ||
        y > RulerHeight() + WaveHeight() + 30)
        return u;
    // The markers are hidden while a new mark is drawn, until ReleaseLeft shows them again. In
    // zoom mode the mark is not touched and they stay.
    if (!zoomDown_) markersVisible_ = false;
    anchorX_ = lastX_ = x;
    // The anchor is kept as a frame because the view may scroll during the drag, after which its
    // pixel no longer fits.
    anchorFrame_ = ScreenToFrame(x);
    dragging_ = true;
    u.overlay = true;
    return u;
}

TViewUpdate TSampleView::MoveMouse(int x) {
    if (!dragging_) return {};
    TViewUpdate u{.overlay = true};
    const uint32_t n = take_.Length(), len = view_.Length(), half = len / 2;
    const int W = WaveWidth();
    if (x < kWaveLeft) {
        if (!zoomDown_ && view_.From() != 0) {
            // The view moves by half its length per event: 1000 to 2000 becomes 500 to 1500. The
            // comparison keeps the unsigned subtraction from wrapping, and near the start the view
            // stops at 0 with its length unchanged.
            if (half < view_.From()) u |= MoveView(view_.From() - half, view_.To() - half);
            else u |= MoveView(0, len);
            u |= UpdateScrollBar();
            // The anchor's old pixel is no longer valid once the view has moved; anchorFrame_
            // still is.
            anchorX_ = -1;
        }
        x = kWaveLeft;
    } else if (x > W + 9) {
        if (view_.To() == n) {
            x = W + 9;
        } else if (!zoomDown_) {
            // The same at the right end: if half a view no longer fits, the last len frames are
            // shown.
            if (view_.To() < n - half) u |= MoveView(view_.From() + half, view_.To() + half);
            else u |= MoveView(n - len, n);
            u |= UpdateScrollBar();
            anchorX_ = -1;
        }
    }
    lastX_ = x;
    return u;
}

TViewUpdate TSampleView::ReleaseLeft(int x, bool shift) {
    if (!dragging_) return {};
    dragging_ = false;
    TViewUpdate u{.overlay = true};
    x = std::clamp(x, kWaveLeft, WaveWidth() + kWaveLeft);
    // The drag may have gone either way, so the ends are sorted. The pointer is mapped through the
    // present view, the anchor is already a frame.
    uint32_t from = std::min(anchorFrame_, ScreenToFrame(x)), to = std::max(anchorFrame_, ScreenToFrame(x));
    if (zoomDown_) {
        // A click without a drag in zoom mode would give an empty view, so nothing changes. In
        // mark mode it sets an empty mark at that place.
        if (from == to) return u;
        return u |= ShowRange(from, to);
    }
    markersVisible_ = true;
    if (shift) take_.SnapToZeroCrossings(from, to, kSnapFrames);
    return u |= MarkRange(from, to);
}

TViewUpdate TSampleView::PressRight(int x) {
    if (dragging_ || take_.IsChanging()) return {};
    const uint32_t f = ScreenToFrame(std::clamp(x, kWaveLeft, WaveWidth() + kWaveLeft));
    const TRangeHistory& mark = take_.Mark();
    // Moves the end nearer to the click. With a mark of 100 to 200, frame 160 gives 100 to 160 and
    // frame 140 gives 140 to 200; the middle, 150, moves the start.
    if (mark.Length() / 2 + mark.From() < f) return MarkRange(mark.From(), f);
    return MarkRange(f, mark.To());
}

bool TSampleView::RecordAsksOverwrite() const {
    // With the mark at the very end, recording adds to the take and there is nothing to overwrite.
    return !take_.IsEmpty() && take_.Mark().From() != take_.Length();
}

// ---- Keys ----

TSpaceAction TSampleView::SpaceAction() const {
    return take_.Transport().State() != kTransportIdle || take_.Activity() != kActivityIdle ? TSpaceAction::Stop
                                                                                          : TSpaceAction::Play;
}

bool TSampleView::EscapeAsksHalt() const {
    // True for an activity that runs without playing or recording.
    return take_.Activity() != kActivityIdle && take_.Transport().State() == kTransportIdle;
}

TViewUpdate TSampleView::Halt() {
    take_.Services().RequestHalt(take_.TakeNumber());
    take_.PopActivity();
    take_.Services().TakeStateChanged();
    return {.statusTexts = true};
}

TViewUpdate TSampleView::MarkStartAt(uint32_t p) {
    if (take_.Transport().State() != kTransportPlaying) return {};
    // A start beyond the end takes the end along: a mark of 100 to 200 with p = 250 becomes 250 to
    // 250.
    take_.Mark().Set(p, std::max(take_.Mark().To(), p));
    take_.Mark().ClampTo(take_.Length());
    return {.statusTexts = true, .overlay = true};
}

TViewUpdate TSampleView::MarkEndAt(uint32_t p) {
    if (take_.Transport().State() != kTransportPlaying) return {};
    // Mirrors MarkStartAt: a p before the start moves the start too.
    take_.Mark().Set(std::min(take_.Mark().From(), p), p);
    take_.Mark().ClampTo(take_.Length());
    return {.statusTexts = true, .overlay = true};
}

TViewUpdate TSampleView::ShowFrame(uint32_t f) {
    const uint32_t len = view_.Length(), n = take_.Length();
    if (f >= view_.From() && f <= view_.To()) return {};
    // Scrolls just far enough: a frame to the left becomes the view's first, one to the right its
    // end. A view of 0 to 1000 asked for 1500 becomes 500 to 1500. As f lies beyond the view's end
    // here, f − len cannot go below zero.
    const uint32_t from = f < view_.From() ? f : uint32_t(std::min<uint64_t>(uint64_t(f) - len, n - len));
    TViewUpdate u = MoveView(from, from + len);
    return u |= UpdateScrollBar();
}

TViewUpdate TSampleView::KeyMark(uint32_t anchor, uint32_t caret) {
    TRangeHistory& mark = take_.Mark();
    const uint32_t from = std::min(anchor, caret), to = std::max(anchor, caret);
    // A run of key presses is one history entry.
    const bool running = keyMarkValid_ && mark.From() == std::min(keyAnchor_, keyCaret_) &&
                         mark.To() == std::max(keyAnchor_, keyCaret_);
    if (running) mark.Set(from, to);
    else mark.Push(from, to);
    mark.ClampTo(take_.Length());
    keyMarkValid_ = true;
    // The mark holds sorted ends, so which one is moving has to be remembered here.
    keyAnchor_ = anchor;
    keyCaret_ = caret;
    TViewUpdate u{.statusTexts = true, .overlay = true};
    return u |= ShowFrame(caret);
}

TViewUpdate TSampleView::PressKey(TViewKey key, bool shift) {
    if (take_.IsEmpty() || take_.IsChanging() || dragging_ || take_.Transport().State() != kTransportIdle) return {};
    const TRangeHistory& mark = take_.Mark();
    const uint32_t n = take_.Length(), len = view_.Length();
    // At least one frame, or the arrow keys would stand still in a very short view.
    const uint32_t step = std::max<uint32_t>(1, len / kKeySteps);
    const bool forward = key == TViewKey::Right || key == TViewKey::End || key == TViewKey::PageDown;
    auto moved = [&](uint32_t from, uint32_t by) {
        // Stops at 0 and n; the sum is made in 64 bits so it cannot wrap.
        return forward ? uint32_t(std::min<uint64_t>(uint64_t(from) + by, n)) : (from > by ? from - by : 0);
    };
    if (!shift && (key == TViewKey::PageUp || key == TViewKey::PageDown)) {
        const uint32_t from = moved(view_.From(), len);
        if (from == view_.From()) return {};
        // The last page is held back to keep its length: with 2500 frames and a view of 1000 to
        // 2000, Page Down shows 1500 to 2500.
        TViewUpdate u = MoveView(std::min(from, n - len), std::min(from, n - len) + len);
        return u |= UpdateScrollBar();
    }
    const uint32_t by = key == TViewKey::PageUp || key == TViewKey::PageDown ? len : step;
    if (!shift) {
        uint32_t caret = 0;
        if (key == TViewKey::Home) caret = 0;
        else if (key == TViewKey::End) caret = n;
        else if (mark.Length() > 0) caret = forward ? mark.To() : mark.From();
        else caret = moved(mark.From(), by);
        return KeyMark(caret, caret);
    }
    // Shift: the end the keys moved last, else the one in the key's direction.
    const bool running = keyMarkValid_ && mark.From() == std::min(keyAnchor_, keyCaret_) &&
                         mark.To() == std::max(keyAnchor_, keyCaret_);
    // On a mouse-made mark of 100 to 200, Shift+Right moves 200 and Shift+Left moves 100. Within a
    // run the same end keeps moving, even across the anchor.
    const uint32_t anchor = running ? keyAnchor_ : forward ? mark.From() : mark.To();
    const uint32_t caret = running ? keyCaret_ : forward ? mark.To() : mark.From();
    if (key == TViewKey::Home) return KeyMark(anchor, 0);
    if (key == TViewKey::End) return KeyMark(anchor, n);
    return KeyMark(anchor, moved(caret, by));
}

TViewUpdate TSampleView::Wheel(int angleX, int angleY, bool zoom, int x) {
    if (take_.IsEmpty() || dragging_) return {};
    const int angle = angleY != 0 ? angleY : angleX;
    if (angle == 0) return {};
    const double notches = angle / 120.0;
    const uint32_t n = take_.Length(), len = view_.Length(), from = view_.From();
    if (!zoom) {
        const int64_t by = int64_t(std::llround(double(len) * notches / 10));
        const int64_t moved = std::clamp<int64_t>(int64_t(from) - (by == 0 ? (angle > 0 ? 1 : -1) : by), 0, n - len);
        if (moved == from) return {};
        TViewUpdate u = MoveView(uint32_t(moved), uint32_t(moved) + len);
        return u |= UpdateScrollBar();
    }
    // The frame under the pointer stays where it is.
    return ZoomAround(std::clamp(ScreenToFrame(x), from, view_.To()), notches);
}

TViewUpdate TSampleView::ZoomAtCursor(int steps) {
    if (take_.IsEmpty() || dragging_) return {};
    const uint32_t cursor = take_.Mark().From();
    const bool shown = cursor >= view_.From() && cursor <= view_.To();
    return ZoomAround(shown ? cursor : view_.From() + view_.Length() / 2, steps);
}

TViewUpdate TSampleView::ZoomAround(uint32_t f, double notches) {
    const uint32_t n = take_.Length(), len = view_.Length(), from = view_.From();
    const double wanted = std::round(double(len) * std::pow(kZoomStep, -notches));
    const uint32_t newLength = uint32_t(std::clamp(wanted, double(std::min(kMinZoomFrames, n)), double(n)));
    if (newLength == len) return {};
    const double share = len == 0 ? 0 : double(f - from) / len;
    const int64_t newFrom = std::clamp<int64_t>(int64_t(f) - int64_t(std::llround(share * newLength)), 0, n - newLength);
    TViewUpdate u = MoveView(uint32_t(newFrom), uint32_t(newFrom) + newLength);
    return u |= UpdateScrollBar();
}

// ---- Toggles ----

TViewUpdate TSampleView::SetZoom(bool down) {
    zoomDown_ = down;
    return {.toggles = true};
}

TViewUpdate TSampleView::ClickChannelToggle(int channel) {
    if (take_.Format().channels != 2) return {};
    channel &= 1;
    TViewUpdate u{.toggles = true};
    // The toggles are still reported, so a button the user pressed is drawn back in its true
    // state.
    if (take_.IsEmpty() || take_.Transport().State() != kTransportIdle) return u;
    channelPressed_[channel] = !channelPressed_[channel];
    // One channel always stays selected.
    if (!channelPressed_[0] && !channelPressed_[1]) channelPressed_[1 - channel] = true;
    // 1 stands for the first channel, 2 for the second. Switching off the first when it alone is
    // selected therefore gives 2.
    take_.SetChannelSelection(int16_t((channelPressed_[0] ? 1 : 0) + (channelPressed_[1] ? 2 : 0)));
    u.overlay = true;
    return u;
}

TViewUpdate TSampleView::SelectBothChannels() {
    if (take_.Format().channels != 2) return {};
    take_.SetChannelSelection(3);
    channelPressed_[0] = channelPressed_[1] = true;
    return {.overlay = true, .toggles = true};
}

// ---- Scroll bar ----

TViewUpdate TSampleView::UpdateScrollBar() {
    const uint32_t n = take_.Length(), len = view_.Length();
    const uint32_t rest = len >= n ? 0 : n - len;
    // One scroll step covers a little over half a view, and the + 1 keeps u above zero. With 10000
    // frames and a view of 1000, u is 501 and the range 9000 / 501 + 1 = 18, provided kScrollLimit
    // allows that many steps.
    uint32_t u = len / 2 + 1;
    if (n / u > uint32_t(kScrollLimit)) u = n / kScrollLimit;
    // Very long takes seen at very short lengths: one step covers enough frames
    // that the range stays within the scroll bar's 16 bits.
    if (rest / u + 1 > uint32_t(kScrollLimit)) u = uint32_t((uint64_t(n) + kScrollLimit - 2) / (kScrollLimit - 1));
    scrollUnit_ = u;
    scrollRange_ = rest == 0 ? 0 : int(rest / u + 1);
    // Rounded up, so position 0 means the very start: in the example above, a view from 1000
    // stands at position 2.
    scrollPosition_ = int((uint64_t(view_.From()) + u - 1) / u);
    return {.scrollBar = true};
}

TViewUpdate TSampleView::ScrollTo(int position) {
    scrollPosition_ = std::clamp(position, 0, scrollRange_);
    const uint32_t n = take_.Length(), len = view_.Length();
    uint64_t from = uint64_t(scrollPosition_) * scrollUnit_;
    // The last position can overshoot, as 18 * 501 = 9018 does with 9000 frames to scroll, so the
    // view is drawn back to end with the take.
    if (from + len > n) from = n > len ? n - len : 0;
    if (from == view_.From()) return {};
    return MoveView(uint32_t(from), uint32_t(from + len));
}

TViewUpdate TSampleView::MoveView(uint32_t from, uint32_t to) {
    followTransport_ = false;
    // Uses Set where ShowRange uses Push, so scrolling does not add to the history that
    // ViewPrevious walks. The scroll bar is left to the caller.
    view_.Set(from, to);
    view_.ClampTo(take_.Length());
    TViewUpdate u = RedrawAll();
    u.statusTexts = true;
    return u;
}

// ---- Paint ----

bool TSampleView::PaintWaveform(TWaveformSink& sink, int left, int right) {
    if (!ShowsSound()) return true;
    if (!take_.Store().Open()) return false;
    if (timeRuler_)
        DrawTimeRuler(sink, view_.From(), view_.To(), kWaveLeft, RulerHeight() + 20, WaveWidth(), timeFormat_,
                      take_.Format().samplesPerSec);
    if (waveformStale_) {
        const TFrameSpan frames = display_.redrawAll ? TFrameSpan{view_.From(), view_.To()} : PaintFrames(left, right);
        waveformStale_ = ComputeAndDrawWaveform(take_, display_, sink, view_.From(), view_.Length(), frames.first,
                                                frames.last, WaveArea());
    } else {
        DrawWaveformFromCache(take_, display_, sink, WaveArea());
    }
    take_.Store().Close();
    return true;
}

// ---- Staleness ----

TViewUpdate TSampleView::RedrawStretch(uint32_t from, uint32_t to) {
    waveformStale_ = true;
    return {.stretch = true,
            .stretchLeft = FrameToScreen(view_.From() < from ? from - 1 : view_.From()),
            .stretchRight = FrameToScreen(std::min(to, view_.To()))};
}

TViewUpdate TSampleView::RedrawAll() {
    waveformStale_ = true;
    return {.redrawAll = true};
}

// ---- Mark and view commands ----

TViewUpdate TSampleView::MarkRange(uint32_t from, uint32_t to) {
    take_.Mark().Push(from, to);
    take_.Mark().ClampTo(take_.Length());
    return {.statusTexts = true, .overlay = true};
}

TViewUpdate TSampleView::ViewChanged() {
    followTransport_ = false;
    TViewUpdate u = UpdateScrollBar();
    u |= RedrawAll();
    u.statusTexts = true;
    return u;
}

TViewUpdate TSampleView::ShowRange(uint32_t from, uint32_t to) {
    view_.Push(from, to);
    view_.ClampTo(take_.Length());
    return ViewChanged();
}

TViewUpdate TSampleView::MarkAll() { return MarkRange(0, take_.Length()); }

TViewUpdate TSampleView::MarkView() { return MarkRange(view_.From(), view_.To()); }

TViewUpdate TSampleView::MarkPrevious() {
    take_.Mark().Back();
    // The earlier mark may reach past the end of a take that has become shorter since.
    take_.Mark().ClampTo(take_.Length());
    return {.statusTexts = true, .overlay = true};
}

TViewUpdate TSampleView::ViewAll() {
    // Showing the same range again would only add a useless history entry.
    if (view_.From() == 0 && view_.To() == take_.Length()) return {};
    return ShowRange(0, take_.Length());
}

TViewUpdate TSampleView::ViewMarked() {
    const TRangeHistory& mark = take_.Mark();
    if (mark.Length() == 0) {
        take_.Services().ErrorBox("No area is marked.", "");
        return {};
    }
    if (view_.From() == mark.From() && view_.To() == mark.To()) return {};
    return ShowRange(mark.From(), mark.To());
}

TViewUpdate TSampleView::ViewPrevious() {
    const uint32_t from = view_.From(), to = view_.To();
    view_.Back();
    view_.ClampTo(take_.Length());
    // An unchanged range means there was no different view to return to, so nothing is redrawn.
    if (view_.From() == from && view_.To() == to) return {};
    return ViewChanged();
}

TViewUpdate TSampleView::AllButton() {
    if (zoomDown_) return ViewAll();
    // Viewing is allowed while the take is being changed, marking is not.
    return take_.IsChanging() ? TViewUpdate{} : MarkAll();
}

TViewUpdate TSampleView::PreviousButton() {
    if (zoomDown_) return ViewPrevious();
    return take_.IsChanging() ? TViewUpdate{} : MarkPrevious();
}

// ---- Transport ----

void TSampleView::StartPlayCursor(uint32_t segmentStart) {
    playPosition_ = segmentStart;
    followTransport_ = true;
}

TViewUpdate TSampleView::PageTo(uint32_t p, uint32_t limit) {
    const uint32_t len = view_.Length();
    // Forward, the view moves by whole lengths: from 0 to 1000, p = 2300 gives 2000 to 3000. For
    // an earlier p it starts at p itself. Callers make sure that len is not 0. MoveView is not
    // used, as it would end the following.
    const uint64_t from = p >= view_.To() ? view_.From() + uint64_t(p - view_.From()) / len * len : p;
    view_.Set(uint32_t(from), uint32_t(std::min<uint64_t>(from + len, UINT32_MAX)));
    // A limit of 0 leaves the view unclamped, so a recording can be shown past the take's present
    // end.
    if (limit > 0) view_.ClampTo(limit);
    TViewUpdate u = UpdateScrollBar();
    u |= RedrawAll();
    u.statusTexts = true;
    return u;
}

TViewUpdate TSampleView::AdvancePlayCursor(uint32_t p) {
    if (display_.computing) {
        playPosition_ = 0;
        return {};
    }
    TViewUpdate u;
    if (followTransport_ && view_.Length() > 0 && p < take_.Length() && (p < view_.From() || p >= view_.To()))
        u = PageTo(p, take_.Length());
    // Without a page turn the cursor is redrawn only when it reaches another pixel. Two positions
    // outside the view both map to −1 and count as equal.
    if (!u.Any() && FrameToScreen(p) == FrameToScreen(playPosition_)) return {};
    playPosition_ = p;
    u.overlay = true;
    return u;
}

TViewUpdate TSampleView::StartRecordingView() {
    followTransport_ = true;
    const uint32_t start = take_.Mark().From();
    recordedEnd_ = start;
    TViewUpdate u;
    if (view_.Length() == 0) {
        // The view of an empty take is opened ahead of the sound and not clamped, as the frames
        // are still to come.
        view_.Set(start, uint32_t(std::min<uint64_t>(start + uint64_t(kOpeningSeconds) * take_.Format().samplesPerSec,
                                                       UINT32_MAX)));
        u = UpdateScrollBar();
        u |= RedrawAll();
    } else if (start < view_.From() || start >= view_.To()) {
        u = PageTo(start, 0);
    }
    // The ruler and the waveform appear for a take that was empty.
    u.eraseAll = u.statusTexts = true;
    return u;
}

TViewUpdate TSampleView::AdvanceRecording(uint32_t end) {
    // recordedEnd_ is left alone while computing, so the next call covers everything recorded
    // meanwhile.
    if (end <= recordedEnd_ || display_.computing) return {};
    TViewUpdate u;
    if (followTransport_ && view_.Length() > 0 && end > view_.To()) {
        // Pages by the last recorded frame: with a view ending at 1000, an end of 1000 stays and
        // 1001 turns to the page starting at 1000.
        u = PageTo(end - 1, 0);
    } else if (end > view_.From() && recordedEnd_ < view_.To()) {
        u = RedrawStretch(std::max(recordedEnd_, view_.From()), end);
    }
    recordedEnd_ = end;
    return u;
}

int TSampleView::PlayCursorX() const {
    if (take_.Transport().State() != kTransportPlaying || display_.computing) return -1;
    // The cursor is hidden on the view's first frame and at its end as well as outside it.
    if (playPosition_ <= view_.From() || playPosition_ >= view_.To()) return -1;
    return FrameToScreen(playPosition_);
}

TViewUpdate TSampleView::RecordingEnded() {
    followTransport_ = false;
    // Mark and view start afresh as in Setup, now for the take's new length; the scroll bar
    // follows from that view.
    take_.Mark().Clear();
    take_.Mark().Push(0, take_.Length());
    view_.Clear();
    ShowOpening();
    waveformStale_ = true;
    TViewUpdate u = UpdateScrollBar();
    u.eraseAll = u.statusTexts = true;
    return u;
}
