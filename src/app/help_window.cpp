/*
 * Shows the built-in help pages, loaded from the program's Qt resources, in one reusable browser
 * window.
 */
#include "help_window.h"

#include <QUrl>

THelpWindow::THelpWindow(QWidget* parent) : QTextBrowser(parent) {
    // Without this flag a widget with a parent is drawn inside it.
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Tamsora Help"));
    setObjectName(QStringLiteral("helpWindow"));
    setSearchPaths({QStringLiteral(":/help")});
    setOpenExternalLinks(true);
    resize(560, 480);
}

void THelpWindow::ShowPage(const QString& page) {
    setSource(QUrl(QStringLiteral("qrc:/help/") + page));
    show();
    raise();
    activateWindow();
}
