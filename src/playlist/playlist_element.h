#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "play_time.h"

class TSample;

// The window a playlist's elements belong to, as the model knows it: the
// desktop's playlist window implements it, and a pause hands it to the events
// hook when it waits on the window's timer.
class TPlayListOwner {
public:
    virtual ~TPlayListOwner() = default;
};

// Record data of one element in a playlist file, at most this many bytes.
constexpr uint16_t kElementDataMax = 78;
using TElementData = std::array<uint8_t, kElementDataMax>;

// What performing a pause or a key wait needs from the host's event loop.
// Both calls dispatch the host's events while they wait, so that the abort
// flag can be set by the Stop and Next commands.
class TPlayListEvents {
public:
    virtual ~TPlayListEvents() = default;
    // Returns when the window's timer (identifier 100) has run for delay
    // milliseconds or abort is true.
    virtual void WaitForTimer(TPlayListOwner* window, uint32_t delay, const bool& abort) = 0;
    // Returns when a key press arrived (it is consumed, whatever window it was
    // meant for) or abort is true.
    virtual void WaitForKeyPress(const bool& abort) = 0;
};

// One element of a playlist; the kinds are told apart by dynamic_cast.
class TPlayListElement {
public:
    virtual ~TPlayListElement() = default;

    // Performs the element during playback through the host's events; nothing
    // for a segment. Without a host (events null) a pause sleeps its delay and
    // a key wait ends at once: there is no keyboard to wait for.
    virtual void Play(TPlayListEvents* events) = 0;
    // Ends a running Play early; nothing for a segment.
    virtual void Abort() = 0;

    // The 8-character record tag.
    virtual std::string_view FileTag() const = 0;
    // Record data length of this kind in bytes.
    virtual uint16_t DataBytes() const = 0;
    // Fills buffer with the record data; returns its length (DataBytes()).
    virtual uint16_t SaveData(TElementData& buffer) const = 0;
    // Takes the element's fields from record data; false, with the reason in
    // problem, when the data do not fit this kind (nothing is changed then).
    virtual bool LoadData(const uint8_t* data, uint16_t length, std::string& problem) = 0;

    virtual TPlayTime Duration() const = 0;
    // The "From" and "To" columns.
    virtual TPlayTime StartTime() const = 0;
    virtual TPlayTime EndTime() const = 0;
};

// "holds <length> data bytes instead of <expected>".
std::string DataLengthProblem(uint16_t length, uint16_t expected);

// A stretch [from, to) of the take's frames, played loops times.
class TSegment : public TPlayListElement {
public:
    static constexpr std::string_view kTag = "SOUNDSEG";
    static constexpr uint16_t kDataBytes = 78;
    static constexpr size_t kCommentMax = 63;  // characters, without the terminator

    // loops 1, volume 100, pan 50, no comment.
    TSegment(TPlayListOwner* window, TSample* take, uint32_t from, uint32_t to);

    void Play(TPlayListEvents*) override {}
    void Abort() override {}
    std::string_view FileTag() const override { return kTag; }
    uint16_t DataBytes() const override { return kDataBytes; }
    uint16_t SaveData(TElementData& buffer) const override;
    bool LoadData(const uint8_t* data, uint16_t length, std::string& problem) override;
    // loops × (EndTime − StartTime).
    TPlayTime Duration() const override;
    TPlayTime StartTime() const override;
    TPlayTime EndTime() const override;

    TPlayListOwner* Window() const { return window_; }
    TSample* Take() const { return take_; }
    uint32_t From() const { return from_; }
    uint32_t To() const { return to_; }
    int16_t Loops() const { return loops_; }
    int16_t Volume() const { return volume_; }
    int16_t Pan() const { return pan_; }
    const std::string& Comment() const { return comment_; }
    void SetLoops(int16_t loops) { loops_ = loops; }
    void SetVolume(int16_t volume) { volume_ = volume; }
    void SetPan(int16_t pan) { pan_ = pan; }
    // Keeps the text up to a zero byte, at most 63 characters.
    void SetComment(std::string_view comment);

private:
    TPlayListOwner* window_;
    TSample* take_;
    uint32_t from_;
    uint32_t to_;
    int16_t loops_ = 1;     // 1 … 999
    int16_t volume_ = 100;  // percent of full output level
    int16_t pan_ = 50;      // 0 left, 50 centre, 100 right
    std::string comment_;
};

// A timed silence.
class TPause : public TPlayListElement {
public:
    static constexpr std::string_view kTag = "PAUSE   ";
    static constexpr uint16_t kDataBytes = 4;

    TPause(TPlayListOwner* window, int32_t delay);

    // Waits the whole delay (none when it is negative) through the events hook.
    void Play(TPlayListEvents* events) override;
    void Abort() override { abort_ = true; }
    std::string_view FileTag() const override { return kTag; }
    uint16_t DataBytes() const override { return kDataBytes; }
    uint16_t SaveData(TElementData& buffer) const override;
    bool LoadData(const uint8_t* data, uint16_t length, std::string& problem) override;
    TPlayTime Duration() const override { return EndTime(); }
    TPlayTime StartTime() const override { return {}; }
    TPlayTime EndTime() const override { return TPlayTime::FromMilliseconds(delay_); }

    TPlayListOwner* Window() const { return window_; }
    // Milliseconds.
    int32_t Delay() const { return delay_; }
    void SetDelay(int32_t delay) { delay_ = delay; }

private:
    bool abort_ = false;
    int32_t delay_;
    TPlayListOwner* window_;
};

// A wait for any key press.
class TKeyWait : public TPlayListElement {
public:
    static constexpr std::string_view kTag = "KEYWAIT ";
    static constexpr uint16_t kDataBytes = 0;

    void Play(TPlayListEvents* events) override;
    void Abort() override { abort_ = true; }
    std::string_view FileTag() const override { return kTag; }
    uint16_t DataBytes() const override { return kDataBytes; }
    uint16_t SaveData(TElementData&) const override { return kDataBytes; }
    bool LoadData(const uint8_t* data, uint16_t length, std::string& problem) override;
    TPlayTime Duration() const override { return {}; }
    TPlayTime StartTime() const override { return {}; }
    TPlayTime EndTime() const override { return {}; }

private:
    bool abort_ = false;
};
