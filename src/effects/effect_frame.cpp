#include "effect_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

TEffectFrame::TEffectFrame(TSample& take, TStatusLine* status, std::string text)
    : take_(take), status_(status), text_(std::move(text)), failures_(take.Store().WriteFailures()) {}

TEffectFrame::~TEffectFrame() { CloseStore(); }

bool TEffectFrame::Begin() {
    if (!OpenStore()) return false;
    PushProcessing();
    return true;
}

bool TEffectFrame::OpenStore() {
    if (open_) return true;
    open_ = take_.Store().Open();
    return open_;
}

void TEffectFrame::CloseStore() {
    if (!open_) return;
    open_ = false;
    take_.Store().Close();
}

void TEffectFrame::PushProcessing() {
    pushed_ = true;
    take_.PushActivity(kActivityProcessing);
    take_.Services().TakeStateChanged();
    if (status_) status_->ShowProgress(text_, 0, 1, 0, 1, 1, true);
}

void TEffectFrame::PopProcessing() {
    pushed_ = false;
    take_.PopActivity();
    take_.Services().TakeStateChanged();
}

void TEffectFrame::Abandon() {
    CloseStore();
    if (pushed_) PopProcessing();
}

bool TEffectFrame::MemoryReady() {
    if (!allocations_.Failed()) return true;
    take_.Services().ErrorBox("Cannot allocate memory.", "");
    Abandon();
    return false;
}

void TEffectFrame::Finish() {
    take_.SetModified(true);
    PopProcessing();
    CloseStore();
}

TChannelList::TChannelList(const TSample& take) {
    for (int c = 0; c < take.Format().channels && c < 2; ++c)
        if (take.ChannelSelection() & ChannelBit(c)) channel[count++] = c;
}

namespace {

// Every channel of a 16-bit take on a little-endian machine: the frames lie
// in the file as the samples lie in memory.
bool SamplesAsInMemory(const TSample& take, const TChannelList& channels) {
    return std::endian::native == std::endian::little && take.Format().BytesPerSample() == 2 &&
           channels.count == take.Format().channels && channels.channel[0] == 0;
}

// Frames [0, frames) of to get in's frames last first.
template <int kChannels>
void CopyReversed(uint8_t* to, const int16_t* in, uint32_t frames) {
    for (uint32_t j = 0; j < frames; ++j)
        std::memcpy(to + size_t(j) * 2 * kChannels, in + size_t(frames - 1 - j) * kChannels, 2 * kChannels);
}

}  // namespace

void ReadChannels(TSample& take, const TChannelList& channels, uint32_t first, uint32_t n, int16_t* out) {
    const uint32_t align = take.BlockAlign();
    const bool bytes1 = take.Format().BytesPerSample() == 1;
    const bool asInMemory = SamplesAsInMemory(take, channels);
    for (uint32_t done = 0; done < n;) {
        const TReadFrameSpan span = take.ReadFrames(first + done, n - done);
        if (span.frames == 0) {
            std::fill(out, out + size_t(n - done) * channels.count, int16_t(0));  // past the end
            return;
        }
        if (asInMemory) {
            std::memcpy(out, span.data, size_t(span.frames) * align);
            out += size_t(span.frames) * channels.count;
            done += span.frames;
            continue;
        }
        for (uint32_t j = 0; j < span.frames; ++j) {
            const uint8_t* p = span.data + size_t(j) * align;
            for (int k = 0; k < channels.count; ++k) {
                const int c = channels.channel[k];
                *out++ = bytes1 ? DecodeSample<1>(p + c) : DecodeSample<2>(p + 2 * c);
            }
        }
        done += span.frames;
    }
}

void WriteChannels(TSample& take, const TChannelList& channels, uint32_t first, uint32_t n, const int16_t* in,
                   bool reversed) {
    const uint32_t align = take.BlockAlign();
    const bool bytes1 = take.Format().BytesPerSample() == 1;
    const int nc = channels.count;
    const bool asInMemory = SamplesAsInMemory(take, channels);
    for (uint32_t done = 0; done < n;) {
        const TFrameSpan span = take.EditFrames(first + done, n - done);
        if (span.frames == 0) return;  // past the end
        if (asInMemory) {
            // Frames [done, done + span.frames) of in, or, reversed, the
            // same number ending where frame n - 1 - done lies.
            const int16_t* from = in + size_t(reversed ? n - done - span.frames : done) * nc;
            if (!reversed) std::memcpy(span.data, from, size_t(span.frames) * align);
            else if (nc == 2) CopyReversed<2>(span.data, from, span.frames);
            else CopyReversed<1>(span.data, from, span.frames);
            done += span.frames;
            continue;
        }
        for (uint32_t j = 0; j < span.frames; ++j) {
            const uint32_t i = done + j;
            const int16_t* x = in + size_t(reversed ? n - 1 - i : i) * nc;
            uint8_t* p = span.data + size_t(j) * align;
            for (int k = 0; k < nc; ++k) {
                const int c = channels.channel[k];
                if (bytes1) EncodeSample<1>(p + c, x[k]);
                else EncodeSample<2>(p + 2 * c, x[k]);
            }
        }
        done += span.frames;
    }
}

