#pragma once
#include <QDialog>

#include <memory>

class TPause;
class TSegment;

namespace Ui {
class SegmentDialog;
class PauseDialog;
class SavePlDialog;
}  // namespace Ui

// "SEGMENTDIALOG", "Change Segment Settings": loops (101), volume (102) and
// pan (103) scroll bars 0 … 100, "><" (104) centring the pan, and the
// comment (100). OK stores all four in the segment; Cancel changes nothing.
class TSegmentDialog : public QDialog {
    Q_OBJECT
public:
    TSegmentDialog(TSegment& segment, QWidget* parent);
    ~TSegmentDialog() override;
    void accept() override;

private:
    std::unique_ptr<Ui::SegmentDialog> ui_;
    TSegment& segment_;
};

// "PAUSEDIALOG", "Pause Element Settings": the delay in milliseconds (100).
class TPauseDialog : public QDialog {
    Q_OBJECT
public:
    TPauseDialog(TPause& pause, QWidget* parent);
    ~TPauseDialog() override;
    void accept() override;

private:
    std::unique_ptr<Ui::PauseDialog> ui_;
    TPause& pause_;
};

// "SAVEPLDIALOG", "Save Playlist": exec() returns kAudio (button 800),
// kList (801) or 0 for Cancel (2).
class TSavePlDialog : public QDialog {
    Q_OBJECT
public:
    enum : int { kAudio = 800, kList = 801 };
    explicit TSavePlDialog(QWidget* parent);
    ~TSavePlDialog() override;

private:
    std::unique_ptr<Ui::SavePlDialog> ui_;
};
