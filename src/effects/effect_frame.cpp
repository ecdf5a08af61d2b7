#include "effect_frame.h"

#include <algorithm>
#include <utility>

TEffectFrame::TEffectFrame(TSample& take, TStatusLine* status, std::string text)
    : take_(take), status_(status), text_(std::move(text)) {}

TEffectFrame::~TEffectFrame() { CloseStore(); }

bool TEffectFrame::Begin() {
    if (!OpenStore()) return false;
    PushProcessing();
    return true;
}

bool TEffectFrame::OpenStore() {
    if (open_) return true;
    open_ = take_.Open();
    return open_;
}

void TEffectFrame::CloseStore() {
    if (!open_) return;
    open_ = false;
    take_.Close();
}

void TEffectFrame::PushProcessing() {
    take_.PushActivity(kActivityProcessing);
    Context().UpdateMenus();
    if (status_) status_->ShowProgress(text_, 0, 1, 0, 1, 1, true);
}

void TEffectFrame::PopProcessing() {
    take_.PopActivity();
    Context().UpdateMenus();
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

TReadAhead::TReadAhead(TSample& take, uint32_t start, uint32_t end)
    : take_(take),
      end_(end),
      channels_(take.Format().channels),
      chunk_(std::max<uint32_t>(1, TDataStore::kWindowBytes / take.BlockAlign())),
      buffer_(size_t(2) * chunk_ * channels_),
      currentStart_(start) {
    Load(0, start);
    LoadAhead();
}

void TReadAhead::Advance(uint32_t i) {
    const int next = 1 - current_;
    if (!valid_[next] || i - loaded_[next] >= chunk_) Load(next, i);  // a jump past the frames read ahead
    current_ = next;
    currentStart_ = loaded_[next];
    LoadAhead();
}

void TReadAhead::LoadAhead() {
    const uint64_t next = uint64_t(currentStart_) + chunk_;
    valid_[1 - current_] = false;
    if (next < end_) Load(1 - current_, uint32_t(next));
}

void TReadAhead::Load(int half, uint32_t first) {
    loaded_[half] = first;
    valid_[half] = true;
    int16_t* out = &buffer_[size_t(half) * chunk_ * channels_];
    for (uint32_t f = first; f - first < chunk_; ++f)
        for (int c = 0; c < channels_; ++c) *out++ = take_.ReadSample(f, c);
}
