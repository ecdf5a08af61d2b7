#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

#include "core/app_context.h"

class QWidget;

// The services object of the desktop program: message boxes with the
// caption "Tamsora", the pumps over the Qt event loop and the menu bar.
class TQtAppContext : public QObject, public TAppContext {
    Q_OBJECT
public:
    TQtAppContext();
    ~TQtAppContext() override;

    // The owner of every message box; until it is set boxes have no owner.
    void SetFrame(QWidget* frame) { frame_ = frame; }
    QWidget* Frame() const { return frame_; }
    // Receives every new menu state (the frame's menu bar).
    void SetMenuSink(std::function<void(const TMenuState&)> sink) { menuSink_ = std::move(sink); }

    TAnswer Ask(const std::string& question, bool withCancel) override;
    int ScreenWidth() const override;

protected:
    void ShowError(const std::string& text) override;
    void DispatchOneEvent() override;
    void DispatchPaints() override;
    bool TakeEscapeKey() override;
    void ApplyMenuState(const TMenuState& state) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> frame_;
    std::function<void(const TMenuState&)> menuSink_;
    bool watchingEscape_ = false;
    bool escapeSeen_ = false;
    QElapsedTimer lastEscapePoll_;
};
