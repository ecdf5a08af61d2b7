#include "effect_frame.h"

#include <algorithm>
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
    Context().TakeStateChanged();
    if (status_) status_->ShowProgress(text_, 0, 1, 0, 1, 1, true);
}

void TEffectFrame::PopProcessing() {
    pushed_ = false;
    take_.PopActivity();
    Context().TakeStateChanged();
}

void TEffectFrame::Abandon() {
    CloseStore();
    if (pushed_) PopProcessing();
}

bool TEffectFrame::MemoryReady() {
    if (!allocations_.Failed()) return true;
    Context().ErrorBox("Cannot allocate memory.", "");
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

