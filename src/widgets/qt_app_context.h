#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

#include "core/app_context.h"

class QCoreApplication;
class QWidget;

// The services object of the desktop program: message boxes with the
// caption "Tamsora" and the pumps over the Qt event loop.
class TQtAppContext : public QObject, public TAppContext {
    Q_OBJECT
public:
    // Watches the application's key presses for Escape.
    explicit TQtAppContext(QCoreApplication& application);

    // The owner of every message box; until it is set boxes have no owner.
    void SetFrame(QWidget* frame) { frame_ = frame; }
    QWidget* Frame() const { return frame_; }
    // Called whenever a take's state changed (the frame updates its menus).
    void SetStateSink(std::function<void()> sink) { stateSink_ = std::move(sink); }
    // Asked before paints are let through while an operation runs.
    void SetPaintsHeld(std::function<bool()> held) { paintsHeld_ = std::move(held); }

    TAnswer Ask(const std::string& question, bool withCancel) override;
    void TakeStateChanged() override;

protected:
    void ShowError(const std::string& text) override;
    void DispatchOneEvent() override;
    void DispatchPaints() override;
    bool PaintsHeld() const override;
    bool TakeEscapeKey() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> frame_;
    std::function<void()> stateSink_;
    std::function<bool()> paintsHeld_;
    bool watchingEscape_ = false;
    bool escapeSeen_ = false;
    QElapsedTimer lastEscapePoll_;
};
