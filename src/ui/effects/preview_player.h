#pragma once
#include <QObject>
#include <QString>

#include <memory>

#include "effects/effect_preview.h"
#include "widgets/wave_notify_poster.h"

class TWaveDeviceServices;

// What the Preview button of an effect's dialog does: the effect computed
// into a scratch copy of the first seconds of the take's mark
// (TEffectPreview) and played on the output device, until it ends or is
// stopped. The take and its undo data are only read.
class TPreviewPlayer : public QObject {
    Q_OBJECT
public:
    TPreviewPlayer(TSample& take, const TEffectDescriptor& effect, TWaveDeviceServices& devices, int outputDevice,
                   double seconds);
    ~TPreviewPlayer() override;

    // The effect with these parameters, played from its start; a running
    // preview stops first. False when it does not start (reported) or while
    // an earlier Start is still computing.
    bool Start(const TEffectParameters& parameters);
    void Stop();
    bool Playing() const;
    // False when there is nothing to hear: nothing is marked.
    bool Available() const;
    // The last computed preview's clip report, "" when it clamped nothing.
    QString ClipText() const;

signals:
    void playingChanged(bool playing);

private:
    // One preview: its devices report to its own relay, which goes after them.
    struct TRun {
        std::unique_ptr<TWaveNotifyRelay> relay;
        std::unique_ptr<TEffectPreview> preview;
    };
    void Delivered(const TWaveNotification& notification);

    TSample& take_;
    const TEffectDescriptor& effect_;
    TWaveDeviceServices& devices_;
    int outputDevice_;
    double seconds_;
    std::unique_ptr<TRun> run_;
    bool computing_ = false;
};
