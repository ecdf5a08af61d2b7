#pragma once
#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "core/pcm_format.h"
#include "frame_child.h"
#include "qt_status_line.h"

class TSample;
class TStatusLine;
class TUndoStore;

// The MDI child that owns one take and its undo store. This window shows the
// take's title and format; the waveform view and its commands build on it.
class TSampleWindow : public QWidget, public TFrameChild {
    Q_OBJECT
public:
    // file empty: a new, empty take in format; else the take is loaded from
    // file, reporting progress in loadStatus.
    TSampleWindow(const TPcmFormat& format, const std::filesystem::path& file, const QString& title,
                  int16_t takeNumber, const std::filesystem::path& temporaryDir, TStatusLine* loadStatus);
    ~TSampleWindow() override;

    // False when the take's file could not be loaded.
    bool Valid() const { return valid_; }
    // The sound file of the take; empty for a new take not yet saved.
    const std::filesystem::path& FileName() const { return fileName_; }
    TSample& Take() { return *take_; }
    TUndoStore& UndoStore() { return *undo_; }
    void ApplyUndoSetting(bool enabled);

    void Activated() override;
    bool HandleCommand(uint16_t command) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowFormat();

    QString title_;
    std::filesystem::path fileName_;
    std::unique_ptr<TSample> take_;
    std::unique_ptr<TUndoStore> undo_;
    TQtStatusLine info_;
    bool valid_ = true;
};
