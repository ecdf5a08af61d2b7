#pragma once
#include <QMainWindow>
#include <QPointer>

#include <filesystem>

#include "view/menu_table.h"
#include "core/pcm_format.h"
#include "menu_bar.h"
#include "program_parts.h"

class QMdiArea;
class QMimeData;
class QMdiSubWindow;
class QMenu;
class THelpWindow;
class TQtAppContext;
class TQtStatusLine;
class TFrameChild;
class TStartPage;
struct TOrphanTake;
class TSampleWindow;
class TStatusStrip;

// The MDI frame: menu bar "FullMenu", the 24-pixel status strip, File New,
// File Open and File > Recent Files, the option dialogs, Help, About and the
// Window menu. It opens where it was when the program last ended (at first
// start at 80 % of the screen's available area), titled with the active
// child's title ("name — Tamsora", "name* — Tamsora" while it has unsaved
// changes), and shows its children as windows or, with the "TabbedWindows"
// setting, as tabs.
class TMainFrame : public QMainWindow {
    Q_OBJECT
public:
    TMainFrame(TQtAppContext& context, const TProgramParts& parts);
    ~TMainFrame() override;

    // The file named on the command line; a missing file gives a message.
    void OpenCommandLineFile(const QString& file);
    // Offers the takes with unsaved changes that a crash left in the
    // temporary directory in one dialog: Recover opens the checked ones (each
    // a copy, modified, "(recovered)" in its title; after an interrupted
    // operation, as it was before it when the undo data allows and the user
    // wants it), Discard deletes them once the user confirms, Later keeps
    // them. Takes without unsaved changes are removed without a question.
    void OfferRecoveredTakes();
    // A signal ends the program: takes with unsaved changes are kept for
    // recovery, the others' temporary files removed.
    void SettleTakesAtExit();
    // File Open after the file dialog: refuses a file already open and a
    // missing one; false when nothing was opened.
    bool OpenFile(const std::filesystem::path& path);
    // Files dropped on the frame open as File Open would open them.
    void OpenDroppedFiles(const QMimeData& data);
    // File New; false when the format dialog was cancelled.
    bool NewFile();
    // An entry of File > Recent Files: opened as File Open would open it; a
    // file that is gone gets File Open's message and leaves the list.
    bool OpenRecentFile(const std::filesystem::path& path);
    QMenu& RecentMenu() { return *recentMenu_; }
    // Shows the frame at its place: maximized when it was.
    void ShowAtPlace();
    // The frame's title for the active child.
    QString FrameTitle() const;

    QMdiArea& MdiArea() { return *mdi_; }
    const TProgramParts& Parts() const { return parts_; }
    TQtStatusLine& StatusLine();
    TStatusStrip& Strip() { return *strip_; }
    QAction* Action(TCommand command) const { return actions_.byCommand.value(command); }
    const std::vector<QMenu*>& Popups() const { return actions_.popups; }
    int TakeCounter() const { return takeCounter_; }
    QList<TSampleWindow*> SampleWindows() const;

    // The active child's menu state, applied to the menu bar.
    void UpdateMenus();
    void ApplyMenuState(const TMenuState& state);
    // The active MDI child, null when there is none (or it is no frame child).
    TFrameChild* ActiveChild() const;
    TSampleWindow* ActiveSampleWindow() const;
    void RunCommand(TCommand command);

public slots:
    // A file handed over by a second start of the program.
    void OpenHandedOverFile(const QString& file);

protected:
    bool event(QEvent* event) override;
    // Escape in any window of the frame while a take is being processed
    // asks whether to halt it, wherever the keyboard focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape that no child took: the halt question for a busy take.
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The format File > New offers first, from the settings.
    TPcmFormat NewTakeFormat() const;
    QString NextTakeTitle();
    // A new take in that format, its window given command (Record, Monitor input).
    void RunInNewTake(TCommand command);
    // Opens one orphan again (Recover in the recovery dialog).
    void RecoverOrphanTake(const TOrphanTake& orphan);
    void ShowIdleText();
    // The sample window whose take Escape halts: of those whose take is being
    // processed, the one the key came to, else the active one, else any.
    TSampleWindow* WindowToHalt(QObject* receiver) const;
    // What a window just opened holds when it is not a plain WAVE file, else the idle text.
    void ShowOpenedText(const TSampleWindow* window);
    void OpenFileCommand();
    void RunPreferences();
    void ShowHelp(const QString& page);
    void FillWindowMenu();
    // The active take's undo and redo records, each undoing or redoing back to itself.
    void FillHistoryMenu(QMenu* menu);
    void FillRecentMenu();
    // A file that opened in a window of its own goes first in File > Recent Files.
    void RememberFile(const std::filesystem::path& path);
    void PlaceOnScreen();
    void ApplyWindowMode();
    void UpdateTitle();
    void SubWindowActivated(QMdiSubWindow* window);
    // Increments the open-window count and the take number; null when the
    // take has no place for its files.
    TSampleWindow* CreateSampleWindow(const TPcmFormat& format, const std::filesystem::path& file,
                                      const QString& title);

    TQtAppContext& context_;
    TProgramParts parts_;
    QMdiArea* mdi_ = nullptr;
    TStatusStrip* strip_ = nullptr;
    TMenuActions actions_;
    QMenu* windowMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    TStartPage* startPage_ = nullptr;
    QList<QAction*> childActions_;
    QPointer<THelpWindow> help_;
    int16_t takeCounter_ = 0;
};
