#include "spectral_child.h"

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>


TSpectralChild::TSpectralChild(const QString& title, const QString& description) {
    setWindowTitle(title);
    setAccessibleName(title);
    setAccessibleDescription(description);
    setMinimumSize(300, 200);
    setAutoFillBackground(true);
}

TMenuInputs TSpectralChild::MenuInputs() const {
    TMenuInputs in;
    in.kind = TWindowKind::Spectral;
    return in;
}

void TSpectralChild::ShowIn(QMdiArea& area, QSize size) {
    resize(size);
    QMdiSubWindow* sub = area.addSubWindow(this);
    sub->setWindowIcon(QIcon(QStringLiteral(":/icons/sample_window.svg")));
    sub->show();
    area.setActiveSubWindow(sub);
}
