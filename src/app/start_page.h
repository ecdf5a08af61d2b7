#pragma once
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

// What the frame shows while no window is open: the ways to begin (Open…,
// New Recording…, Start Recording in a new take, Monitor Input in a new
// take), the recent files to open with one click, and that a sound file can
// be dropped here. It covers its parent, the frame's work area.
class TStartPage : public QWidget {
    Q_OBJECT
public:
    struct TActions {
        std::function<void()> open, newRecording, startRecording, monitorInput;
        std::function<void(const std::string&)> openRecent;
    };

    TStartPage(TActions actions, QWidget* parent);

    // The recent files, newest first (full paths).
    void ShowRecent(const std::vector<std::string>& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TActions actions_;
    QVBoxLayout* recent_;
    std::vector<std::string> shownRecent_;
};
