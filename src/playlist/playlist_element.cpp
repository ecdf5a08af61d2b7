#include "playlist_element.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/pcm_format.h"
#include "core/sample.h"

namespace {

// Segment record: from (4), to (4), loops (2), volume (2), pan (2), comment (64).
constexpr size_t kCommentOffset = 14;
constexpr size_t kCommentBytes = TSegment::kCommentMax + 1;
// 14 + 64 = 78: the comment fills the record exactly to its end, so changing either size must keep
// this sum.
static_assert(kCommentOffset + kCommentBytes == TSegment::kDataBytes);

uint32_t SamplesPerSec(const TSample* take) { return take ? take->Format().samplesPerSec : 0; }

}  // namespace

std::string DataLengthProblem(uint16_t length, uint16_t expected) {
    return "holds " + std::to_string(length) + " data bytes instead of " + std::to_string(expected);
}

TSegment::TSegment(TPlayListOwner* window, TSample* take, uint32_t from, uint32_t to)
    : window_(window), take_(take), from_(from), to_(to) {}

void TSegment::SetComment(std::string_view comment) {
    // Without a zero byte find returns npos, and the minimum falls to 63, which leaves room for
    // the terminator in the record.
    comment = comment.substr(0, std::min(comment.find('\0'), kCommentMax));
    comment_.assign(comment);
}

uint16_t TSegment::SaveData(TElementData& buffer) const {
    // The zeros end and pad the comment, which is copied without a terminator, and clear what an
    // earlier element left in a reused buffer.
    buffer.fill(0);
    PutLe32(&buffer[0], from_);
    PutLe32(&buffer[4], to_);
    PutLe16(&buffer[8], uint16_t(loops_));
    PutLe16(&buffer[10], uint16_t(volume_));
    PutLe16(&buffer[12], uint16_t(pan_));
    std::memcpy(&buffer[kCommentOffset], comment_.data(), comment_.size());
    return kDataBytes;
}

bool TSegment::LoadData(const uint8_t* data, uint16_t length, std::string& problem) {
    if (length != kDataBytes) {
        problem = DataLengthProblem(length, kDataBytes);
        return false;
    }
    const auto* comment = reinterpret_cast<const char*>(data + kCommentOffset);
    // The search is bounded to the field; finding no zero in 64 bytes means the text is
    // unterminated.
    const size_t commentLength = strnlen(comment, kCommentBytes);
    if (commentLength == kCommentBytes) {
        problem = "has a comment without terminator";
        return false;
    }
    from_ = GetLe32(data);
    to_ = GetLe32(data + 4);
    loops_ = int16_t(GetLe16(data + 8));
    volume_ = int16_t(GetLe16(data + 10));
    pan_ = int16_t(GetLe16(data + 12));
    comment_.assign(comment, commentLength);
    return true;
}

TPlayTime TSegment::StartTime() const { return TPlayTime::OfFrame(from_, SamplesPerSec(take_)); }

TPlayTime TSegment::EndTime() const { return TPlayTime::OfFrame(to_, SamplesPerSec(take_)); }

// An end before the start gives zero, since the subtraction does not go negative.
TPlayTime TSegment::Duration() const { return loops_ * (EndTime() - StartTime()); }

TPause::TPause(TPlayListOwner* window, int32_t delay) : delay_(delay), window_(window) {}

void TPause::Play(TPlayListEvents* events) {
    // An Abort that came before this Play has no effect on it.
    abort_ = false;
    // Clamped before the conversion, as -1 would otherwise become a wait of 4294967295 ms.
    const uint32_t delay = uint32_t(std::max(delay_, 0));
    if (events)
        events->WaitForTimer(window_, delay, abort_);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

uint16_t TPause::SaveData(TElementData& buffer) const {
    PutLe32(&buffer[0], uint32_t(delay_));
    return kDataBytes;
}

bool TPause::LoadData(const uint8_t* data, uint16_t length, std::string& problem) {
    if (length != kDataBytes) {
        problem = DataLengthProblem(length, kDataBytes);
        return false;
    }
    // The cast restores negative delays, which SaveData stored as their unsigned bit pattern.
    delay_ = int32_t(GetLe32(data));
    return true;
}

void TKeyWait::Play(TPlayListEvents* events) {
    abort_ = false;
    if (events) events->WaitForKeyPress(abort_);
}

bool TKeyWait::LoadData(const uint8_t*, uint16_t length, std::string& problem) {
    if (length == kDataBytes) return true;
    problem = DataLengthProblem(length, kDataBytes);
    return false;
}
