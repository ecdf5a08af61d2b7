#pragma once
#include <QTreeWidget>
#include <QString>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "widgets/frame_child.h"
#include "widgets/qt_status_line.h"
#include "core/time_format.h"
#include "playlist/playlist.h"
#include "widgets/wave_notify_poster.h"

class QMdiArea;
class TPlayListButton;
class TPlayListWindow;
class TPlayListEvents;
class TSample;
class TWaveDeviceServices;

// The list of the playlist window: one row per element and an empty last
// row, in six columns under their headings, each as wide as its contents.
// Its key presses go to the window first (also keys the menus use, such as
// Delete), a double click edits the selected element.
class TPlayListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit TPlayListBox(TPlayListWindow& window);
    // Rows, the empty last one included.
    int count() const { return topLevelItemCount(); }
    int currentRow() const;
    void setCurrentRow(int row);
    // A row's texts as one line, ten blanks between the columns.
    QString LineText(int row) const;
    // The width of the column's widest text.
    int ColumnContentWidth(int column) const { return sizeHintForColumn(column); }

signals:
    void currentRowChanged(int row);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TPlayListWindow& window_;
};

// The MDI child in which a playlist of one take is built, edited, saved and
// played: eight picture buttons (400 Save, 401 Play, 402 Stop, 403 Next,
// 404 insert a segment of the marked range, 405 a pause, 406 a key wait,
// 407 delete), the list with its column headings, one line per element and
// an empty last line, and its own status line. A new element is selected
// once it is in the list; Play with the empty last line selected plays from
// the first element.
//
// The sample window opens it for commands 404 and 405 with Open (below). A
// take has at most one: while the window lives the take's playlist-window
// flag is set, which greys 404 and 405 for it. The take must outlive the
// window; the window refuses to close while it plays.
class TPlayListWindow : public QWidget, public TFrameChild, public TPlayListOwner {
    Q_OBJECT
public:
    // title: the whole window title. playlist not empty: the list is loaded
    // from that file (a file that does not load leaves it empty, with a
    // message). It plays on outputDevice of devices, its pauses and key waits
    // through events.
    TPlayListWindow(TSample& take, const QString& title, TWaveDeviceServices& devices, int outputDevice,
                    TPlayListEvents& events, const std::filesystem::path& playlist = {});
    ~TPlayListWindow() override;

    // Commands 404 ("New Play&list", playlist empty) and 405 ("Open
    // Play&list...", after ChoosePlayListFile): the window titled "Playlist - "
    // + sampleTitle, shown and active in area.
    static TPlayListWindow* Open(QMdiArea& area, TSample& take, const QString& sampleTitle,
                                 TWaveDeviceServices& devices, int outputDevice, TPlayListEvents& events,
                                 const std::filesystem::path& playlist = {});
    // The "Open Playlist" dialog of command 405 ("*.PLF"); empty when cancelled.
    static std::filesystem::path ChoosePlayListFile(QWidget* parent);

    TMenuInputs MenuInputs() const override;
    bool HasUnsavedChanges() const override { return modified_; }
    // "&Save" (24333) saves, "Start &Playing" (402) plays, "&Stop" (403) stops.
    bool HandleCommand(TCommand command) override;

    // The button actions.
    void Save();
    void Play();
    void Stop();
    void Next();
    void InsertSegment();
    void InsertPause();
    void InsertKeyWait();
    void DeleteSelected();
    // Enter or a double click: the dialog of the selected element.
    void EditSelected();

    // The key rules of the window; false when the key is left to the list box.
    bool HandleKey(QKeyEvent& event);
    // The keys HandleKey acts on.
    bool WantsKey(const QKeyEvent& event) const;

    const TPlayList& List() const { return list_; }
    TSample& Take() const { return take_; }
    int SelectedLine() const;
    void SelectLine(int line);
    bool IsPlaying() const { return playing_; }
    bool IsModified() const { return modified_; }
    TQtStatusLine& StatusLine() { return status_; }
    TPlayListBox& ListBox() { return *listBox_; }
    // The columns' times and headings in format, instead of the classic
    // hundredths of a second.
    void SetTimeFormat(TTimeFormat format);
    // The width that shows every column in full.
    int ContentWidth() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Editing and files (playlist_window.cpp) ----
    void Rebuild();
    void Insert(std::unique_ptr<TPlayListElement> element);
    // The "Save As" dialog and the overwrite question; empty when either was declined.
    std::filesystem::path AskSaveFile(bool audio);

    // ---- Playback (playlist_playback.cpp) ----
    // Plays the run of segments from element i on; returns the index of the
    // element after the run, or after the segment heard when stopped or skipped.
    int PlayRun(int i, int& last);
    // Selects the element's line and sets the output volume of a segment.
    void Perform(int i);
    void SetSegmentVolume(int i);
    // Runs the event loop until done() holds (see TEventWait).
    void WaitUntil(const std::function<bool()>& done);

    TSample& take_;
    TPlayList list_;
    TWaveDeviceServices& devices_;
    int outputDevice_;
    TPlayListEvents& events_;
    TPlayListBox* listBox_;
    std::optional<TTimeFormat> timeFormat_;
    std::array<TPlayListButton*, 8> buttons_{};
    TQtStatusLine status_;
    TWaveNotifyPoster poster_;
    TPlayListElement* current_ = nullptr;
    bool playing_ = false;
    bool stopRequested_ = false;
    bool skipRequested_ = false;
    bool modified_ = false;
    // The running WaitUntil: Stop, Next and the last notification wake it early.
    class TEventWait* wait_ = nullptr;
};
