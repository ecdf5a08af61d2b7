#include "spectral_child.h"

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "widgets/bevels.h"

TSpectralChild::TSpectralChild(const QString& title) {
    setWindowTitle(title);
    setMinimumSize(300, 200);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(QRgb(kLightGrey)));
    setPalette(palette);
}

TMenuInputs TSpectralChild::MenuInputs() const {
    TMenuInputs in;
    in.kind = TWindowKind::Spectral;
    return in;
}

bool TSpectralChild::HandleCommand(TCommand) { return false; }

void TSpectralChild::ShowIn(QMdiArea& area, QSize size) {
    // Resized before wrapping, since the subwindow created by addSubWindow takes its initial size
    // from the widget.
    resize(size);
    QMdiSubWindow* sub = area.addSubWindow(this);
    sub->setWindowIcon(QIcon(QStringLiteral(":/icons/sample_window.svg")));
    sub->show();
    area.setActiveSubWindow(sub);
}
