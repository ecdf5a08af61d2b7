#include "playlist_button.h"

#include <QPainter>

#include "widgets/look.h"
#include "widgets/picture.h"

// The pictures live in a static library: registered once, outside any
// namespace as the resource macro requires.
static void InitPictures() {
    static bool done = false;
    if (!done) Q_INIT_RESOURCE(playlist_pictures);
    done = true;
}

QString PlayListPicturePath(int number) {
    InitPictures();
    return QStringLiteral(":/playlist/%1.svg").arg(number);
}

QPixmap LoadPlayListPicture(int number, qreal ratio) {
    return RenderSvgPicture(PlayListPicturePath(number), QSize(TPlayListButton::kWidth, TPlayListButton::kHeight),
                            ratio);
}

TPlayListButton::TPlayListButton(QWidget* parent, int id, int x, int y)
    : TToolButton(parent, id, x, y, kWidth, kHeight) {}

void TPlayListButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!ClassicLook()) {
        PaintStyledButton(*this, painter, PlayListPicturePath(Id() + kGlyphOffset), false);
        return;
    }
    const int offset = isDown() ? 3000 : hasFocus() ? 4000 : 1000;
    painter.drawPixmap(0, 0, LoadPlayListPicture(Id() + offset, devicePixelRatioF()));
}
