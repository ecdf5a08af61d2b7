#pragma once
#include <QTextBrowser>

// The help viewer: the program's HTML help pages in a window of their own.
class THelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent);
    // A page of resources/help, e.g. "index.html".
    void ShowPage(const QString& page);
};
