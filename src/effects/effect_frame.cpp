#include "effect_frame.h"

#include <utility>

TEffectFrame::TEffectFrame(TSample& take, TProgressToken& progress, std::string text)
    : take_(take), progress_(progress), text_(std::move(text)), failures_(take.Store().WriteFailures()) {}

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
    // Makes a second close harmless: the destructor calls this again after Finish, Abandon or a
    // halt.
    if (!open_) return;
    open_ = false;
    take_.Store().Close();
}

void TEffectFrame::PushProcessing() {
    pushed_ = true;
    take_.PushActivity(kActivityProcessing);
    progress_.StateChanged();
    progress_.Progress(text_, 0, 1, 0, 1, 1, true);
}

void TEffectFrame::PopProcessing() {
    pushed_ = false;
    take_.PopActivity();
    progress_.StateChanged();
}

void TEffectFrame::Abandon() {
    CloseStore();
    // The store can be open with no activity pushed, when the effect called OpenStore alone;
    // popping then would remove an entry that is not this frame's.
    if (pushed_) PopProcessing();
}

bool TEffectFrame::MemoryReady() {
    if (!allocations_.Failed()) return true;
    progress_.Error("Cannot allocate memory.");
    Abandon();
    return false;
}

// Expects PushProcessing to have run: unlike Abandon, it pops without asking pushed_.
void TEffectFrame::Finish() {
    take_.SetModified(true);
    PopProcessing();
    CloseStore();
}
