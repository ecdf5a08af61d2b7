#pragma once
#include <QObject>
#include <QTimer>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;
class TPreviewPlayer;

// The controls of the effect dialogs that preview: Preview (990, down while
// the preview plays; pressed again it stops), Stop (991) and the preview's
// clip text (992). start runs the preview with the values the dialog shows.
class TPreviewControls : public QObject {
    Q_OBJECT
public:
    static constexpr int kPreviewId = 990, kStopId = 991, kClipTextId = 992;
    // Restarts wait this long for the next change, so a dragged slider
    // starts the preview again once, not at every step.
    static constexpr int kRestartMs = 150;

    TPreviewControls(TPreviewPlayer& player, std::function<void()> start, QWidget* dialog);

    // Puts Preview and Stop at the front of the dialog's button row.
    void InsertInto(QBoxLayout& row);
    // The clip text, for the dialog to place.
    QLabel* ClipText() const { return clips_; }
    // A value of the dialog changed: a playing preview starts again with it.
    void ValuesChanged();

private:
    void Start();
    void ShowPlaying(bool playing);

    TPreviewPlayer& player_;
    std::function<void()> start_;
    QPushButton* preview_;
    QPushButton* stop_;
    QLabel* clips_;
    QTimer restart_;
};
