#pragma once
#include <QBasicTimer>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/input_monitor.h"
#include "core/level_meter.h"
#include "core/pcm_format.h"
#include "view/sample_view.h"
#include "core/wave_device.h"
#include "formats/sound_import.h"
#include "program_parts.h"
#include "widgets/frame_child.h"
#include "widgets/qt_clipboard.h"
#include "widgets/qt_status_line.h"
#include "widgets/wave_notify_poster.h"

class QAbstractButton;
class TKeyScrollBar;
class TLevelMeterView;
class TSample;
class TStatusLine;
class TToggleButton;
class TUndoStore;

// The MDI child that owns one take and its undo store: the toolbar, the
// waveform of every channel with the time ruler, the scroll bar and the
// status row, marking and zooming with the mouse and keys, and the take's
// menu commands. What it shows and how input changes mark and view is
// TSampleView's; this window draws it and applies each change.
class TSampleWindow : public QWidget, public TFrameChild {
    Q_OBJECT
public:
    // file empty: a new, empty take in format; else the take is loaded from
    // file, reporting progress in loadStatus.
    TSampleWindow(const TProgramParts& parts, const TPcmFormat& format, const std::filesystem::path& file,
                  const QString& title,
                  int16_t takeNumber, const std::filesystem::path& temporaryDir, TStatusLine* loadStatus);
    ~TSampleWindow() override;

    // False when the take's file could not be loaded.
    bool Valid() const { return valid_; }
    // The sound file of the take; empty for a new take not yet saved.
    const std::filesystem::path& FileName() const { return fileName_; }
    // The take has no file of its own yet: Save asks for a name.
    void ForgetFileName() { fileName_.clear(); }
    // What the take was opened from (or last saved as); empty for a new take.
    const TSoundSource& Source() const { return source_; }
    TSample& Take() { return *take_; }
    TUndoStore& UndoStore() { return *undo_; }
    TSampleView& View() { return view_; }
    TQtStatusLine& InfoLine() { return status_[kInfo]; }
    // The undo switch and the history's limits of the settings.
    void ApplyUndoSettings(const TSettings& settings);
    // Undoes (or redoes) steps records of the take's history; the frame's
    // status line says what was done.
    void StepHistory(bool redo, uint32_t steps);

    TMenuInputs MenuInputs() const override;
    void Activated() override;
    bool HandleCommand(TCommand command) override;
    // The take was changed and is not saved (edits made directly in the file are).
    bool HasUnsavedChanges() const override;
    bool TitleShowsChanges() const override { return true; }
    // The take's name, with "*" after it while it has unsaved changes when
    // withChanges, then what a file other than plain WAVE was opened as.
    QString Caption(bool withChanges) const;
    // The window's title is the caption with its changes.
    void RefreshTitle();
    // Escape: while the take is busy and not recording or playing, asks
    // whether to halt it and halts it on Yes; false when there was nothing
    // to ask.
    bool AskHalt();
    // The least client height: every channel usable with the toolbar, the
    // ruler, the scroll bar, the meters (while shown) and the status row.
    int MinimumHeight() const;

    // The settings, devices and the other parts of the program this window works with.
    const TProgramParts& Parts() const { return parts_; }

    // Brings the window up to date after a change of its view or take.
    void Apply(const TViewUpdate& update);
    // True while the waveform layer still waits for a computation.
    bool WaveformPending() const { return layerDirty_.has_value(); }
    // Runs the pending waveform computation now (it also runs from the event loop).
    void ComputeWaveformNow();

    // The levels of what the take records or plays, or of the input while
    // the window monitors it (Monitor input), and their meters, shown while
    // either runs and for as long as a clip indicator is lit.
    TLevelMeter& Meter() { return meter_; }
    TLevelMeterView* MeterView() const { return meterView_; }
    bool Monitoring() const { return monitor_.Running(); }
    // After an effect or a mix: the text of its clip report (empty when
    // nothing was clamped) replaces the format in the info line and stands
    // in the frame's status strip, until the next command.
    void ShowClipReport(const std::string& text);
    const std::string& ClipReport() const { return view_.ClipReport(); }

    // The realtime analyzer that accompanies playback when the
    // "RealtimeSpectrum" setting is 1: open shows a window for the take,
    // update feeds it the buffer now playing every 100 ms. The window tells
    // its end with closed (then update is no longer called); the sample
    // window closes it when playback ends.
    struct TLiveAnalyzer {
        QPointer<QWidget> window;
        std::function<void()> update;
    };
    // The analyzer window of the running playback, null when there is none.
    QWidget* Analyzer() const { return analyzer_.window; }

    static constexpr int kTransportTimerMs = 100;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // A new palette or style (the desktop's theme changed, or the look) redraws the layer.
    void changeEvent(QEvent* event) override;

private:
    enum TLine { kMarkLabel, kMarkText, kViewLabel, kViewText, kInfo, kLineCount };

    // ---- Setup and layout (sample_window.cpp) ----
    void CreateControls();
    void Layout();
    void ToolbarClicked(TToolId id);
    void ScrollBarMoved(int position);
    void RefreshClipboardFlag(bool hasWave);
    void SyncToggles();
    void SyncScrollBar();
    void ShowStatusTexts();
    // The status row's texts as the window's accessible description.
    void DescribeForAssistiveTechnology();

    // ---- Paint (sample_window_paint.cpp) ----
    void MarkLayerDirty(int left, int right);
    void ScheduleWaveform();
    void PaintMarkBehindLayer(QPainter& painter);
    void PaintMarkOverLayer(QPainter& painter);
    void PaintOverlay(QPainter& painter);
    void RedrawLayerFromCache();
    void InvertLine(QPainter& painter, int x, bool allChannels);

    // ---- Recording and playback (sample_window_transport.cpp) ----
    void Record();
    void Play();
    void Stop();
    void MonitorInput();
    void StopMonitoring();
    // Shows or hides the meters as the transfers and the clip indicators ask.
    void UpdateMeters();
    void TransportTick();
    void WaveNotified(const TWaveNotification& notification);
    void MonitorNotified(const TWaveNotification& notification);
    void PlaybackEnded();
    void RecordingClosed();
    void CloseAnalyzer();

    // ---- Commands (sample_window_commands.cpp) ----
    bool RunCommand(TCommand command);
    bool Save();
    bool SaveAs();
    // Writes the take to the file name as type; the take then comes from that file.
    bool SaveIn(TSoundFileType type, double quality);
    void Export();
    // Edits the take's tags: a change marks the take modified (tags are not
    // sound: no undo record).
    void Properties();
    void CopyToFile();
    void PasteFromFile();
    void Mix();
    void SetZoomCheck();
    // A file dialog in the default sound directory; empty when cancelled or
    // when the user declined to overwrite an existing file.
    // The filters (the first selected unless *type says otherwise) give the
    // default suffix; with type, it is set to the type of the chosen filter.
    // proposed, when given, is where the dialog starts and the name it fills in.
    // A typed name with one of the suffixes selects that suffix's filter.
    std::filesystem::path AskFileName(const QString& caption, bool save, const QStringList& filters = {},
                                      const QStringList& suffixes = {}, int* selected = nullptr,
                                      const std::filesystem::path& proposed = {});
    // Closes the MDI child, once any operation of this window has returned.
    void CloseWhenIdle();

    // Commands and computations of this window on the call stack; the window
    // closes only when none is left.
    struct TOperation {
        explicit TOperation(TSampleWindow& window);
        ~TOperation();
        TSampleWindow& window;
    };

    TProgramParts parts_;
    QString title_;
    std::filesystem::path fileName_;
    TSoundSource source_;
    bool captionTellsSource_ = false;
    // Before the take, whose devices report to it until they are closed.
    // Hands the devices' notifications to this window on the GUI thread.
    TWaveNotifyPoster poster_{*this};
    // Before the take and the monitor, which feed it until they are gone.
    TLevelMeter meter_;
    // Before the monitor, whose device reports to it until it is closed.
    TWaveNotifyRelay monitorRelay_{[this](const TWaveNotification& n) { MonitorNotified(n); }};
    TInputMonitor monitor_;
    std::unique_ptr<TSample> take_;
    std::unique_ptr<TUndoStore> undo_;
    TSampleView view_;
    TQtClipboard clipboard_;
    std::array<TQtStatusLine, kLineCount> status_;
    std::vector<QAbstractButton*> buttons_;
    std::array<TToggleButton*, 3> toggles_{};  // 206, 209, 210
    TKeyScrollBar* scrollBar_ = nullptr;
    TLevelMeterView* meterView_ = nullptr;
    bool valid_ = true;
    bool settingScrollBar_ = false;
    // The ruler and time format settings the layout was made with.
    bool laidOutRuler_ = false;
    TTimeFormat laidOutTimes_;

    // The waveform and ruler as last drawn, transparent elsewhere; columns
    // layerDirty_ still have to be drawn again.
    QImage layer_;
    std::optional<std::pair<int, int>> layerDirty_;
    bool waveformScheduled_ = false;
    bool repaintDuringComputation_ = false;

    // Timer 1000: runs from a successful start to the end of the transfer.
    QBasicTimer transportTimer_;
    TLiveAnalyzer analyzer_;

    int operations_ = 0;
    bool closePending_ = false;
    bool closeConfirmed_ = false;
};
