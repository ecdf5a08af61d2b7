#pragma once
#include <QObject>

#include "core/clipboard.h"

// The system clipboard as the edit operations see it: a complete WAVE image
// offered as audio/wav, audio/x-wav and audio/vnd.wave, and taken from
// whichever of them another program put there.
class TQtClipboard : public TClipboard {
public:
    const std::vector<uint8_t>* GetData() override;

    // Whether the clipboard offers wave data now.
    static bool HasWave();

protected:
    void PublishImage(std::vector<uint8_t> image) override;

private:
    std::vector<uint8_t> image_;
};

// Emits changed(hasWave) whenever the clipboard's contents change, in this
// program or another; the sample windows keep their takes' clipboard flags
// with it. One lives for the program's run.
class TClipboardWatcher : public QObject {
    Q_OBJECT
public:
    TClipboardWatcher();

signals:
    void changed(bool hasWave);
};
