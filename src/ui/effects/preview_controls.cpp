#include "preview_controls.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "preview_player.h"
#include "widgets/control_names.h"

TPreviewControls::TPreviewControls(TPreviewPlayer& player, std::function<void()> start, QWidget* dialog)
    : QObject(dialog),
      player_(player),
      start_(std::move(start)),
      preview_(new QPushButton(QStringLiteral("Preview"), dialog)),
      stop_(new QPushButton(QStringLiteral("Stop"), dialog)),
      clips_(new QLabel(dialog)) {
    preview_->setObjectName(ControlName(kPreviewId));
    preview_->setCheckable(true);
    preview_->setAutoDefault(false);
    preview_->setEnabled(player.Available());
    preview_->setToolTip(QStringLiteral("Play the effect on the start of the marked range; the take stays as it is"));
    stop_->setObjectName(ControlName(kStopId));
    stop_->setAutoDefault(false);
    stop_->setEnabled(false);
    clips_->setObjectName(ControlName(kClipTextId));
    restart_.setSingleShot(true);
    restart_.setInterval(kRestartMs);
    connect(&restart_, &QTimer::timeout, this, [this] { Start(); });
    connect(preview_, &QPushButton::clicked, this, [this](bool down) {
        if (down) Start();
        else player_.Stop();
    });
    connect(stop_, &QPushButton::clicked, this, [this] { player_.Stop(); });
    connect(&player, &TPreviewPlayer::playingChanged, this, &TPreviewControls::ShowPlaying);
}

void TPreviewControls::InsertInto(QBoxLayout& row) {
    row.insertWidget(0, preview_);
    row.insertWidget(1, stop_);
}

void TPreviewControls::ValuesChanged() {
    if (player_.Playing()) restart_.start();
}

void TPreviewControls::Start() {
    restart_.stop();
    start_();
    clips_->setText(player_.ClipText());
    ShowPlaying(player_.Playing());
}

void TPreviewControls::ShowPlaying(bool playing) {
    const QSignalBlocker blocker(preview_);
    preview_->setChecked(playing);
    stop_->setEnabled(playing);
}
