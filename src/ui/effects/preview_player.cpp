#include "preview_player.h"

#include <QApplication>

#include "core/context_progress.h"

TPreviewPlayer::TPreviewPlayer(TSample& take, const TEffectDescriptor& effect, TWaveDeviceServices& devices,
                               int outputDevice, double seconds)
    : take_(take), effect_(effect), devices_(devices), outputDevice_(outputDevice), seconds_(seconds) {}

TPreviewPlayer::~TPreviewPlayer() = default;

bool TPreviewPlayer::Available() const { return PreviewFrames(take_, seconds_) > 0; }

bool TPreviewPlayer::Playing() const { return run_ && run_->preview->Playing(); }

QString TPreviewPlayer::ClipText() const {
    return run_ ? QString::fromStdString(run_->preview->Clips().Text()) : QString();
}

bool TPreviewPlayer::Start(const TEffectParameters& parameters) {
    if (computing_) return false;
    Stop();
    computing_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // No status line, and no halt: the copy is short and no window shows it.
    TContextProgress progress(take_.Services(), nullptr, 0);
    std::unique_ptr<TEffectPreview> preview = TEffectPreview::Compute(take_, seconds_, effect_, parameters, progress);
    QApplication::restoreOverrideCursor();
    computing_ = false;
    if (!preview) return false;
    auto run = std::make_unique<TRun>();
    run->relay = std::make_unique<TWaveNotifyRelay>([this](const TWaveNotification& n) { Delivered(n); });
    run->preview = std::move(preview);
    const bool started = run->preview->Play(devices_, *run->relay, outputDevice_);
    run_ = std::move(run);
    emit playingChanged(started);
    return started;
}

void TPreviewPlayer::Stop() {
    const bool wasPlaying = Playing();
    // The copy goes with its devices (closed at once), then its relay with
    // whatever the devices still posted.
    run_.reset();
    if (wasPlaying) emit playingChanged(false);
}

void TPreviewPlayer::Delivered(const TWaveNotification& notification) {
    if (run_ && run_->preview->OnPlayBufferDone(notification.transfer)) emit playingChanged(false);
}
