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
class TSampleWindow;
class TStatusStrip;

// The MDI frame: menu bar "FullMenu", the 24-pixel status strip, File New
// and File Open, the option dialogs, Help, About and the Window menu.
class TMainFrame : public QMainWindow {
    Q_OBJECT
public:
    TMainFrame(TQtAppContext& context, const TProgramParts& parts);
    ~TMainFrame() override;

    // The file named on the command line; a missing file gives a message.
    void OpenCommandLineFile(const QString& file);
    // Offers each take that a crash left in the temporary directory: Yes
    // opens it (a copy, modified, "(recovered)" in its title), No removes it.
    void OfferRecoveredTakes();
    // File Open after the file dialog: refuses a file already open and a
    // missing one; false when nothing was opened.
    bool OpenFile(const std::filesystem::path& path);
    // Files dropped on the frame open as File Open would open them.
    void OpenDroppedFiles(const QMimeData& data);
    // File New; false when the format dialog was cancelled.
    bool NewFile();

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
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowIdleText();
    // What a window just opened holds when it is not a plain WAVE file, else the idle text.
    void ShowOpenedText(const TSampleWindow* window);
    void OpenFileCommand();
    void RunPreferences();
    void ShowHelp(const QString& page);
    void ArrangeIcons();
    void FillWindowMenu();
    void SubWindowActivated(QMdiSubWindow* window);
    // Increments the open-window count and the take number; null when the
    // take has no place for its files.
    TSampleWindow* CreateSampleWindow(const TPcmFormat& format, const std::filesystem::path& file,
                                      const QString& title);

    TQtAppContext& context_;
    TProgramParts parts_;
    QMdiArea* mdi_;
    TStatusStrip* strip_;
    TMenuActions actions_;
    QMenu* windowMenu_ = nullptr;
    QList<QAction*> childActions_;
    QPointer<THelpWindow> help_;
    int16_t takeCounter_ = 0;
};
