#include "playlist_button.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

// The pictures live in a static library: registered once, outside any
// namespace as the resource macro requires.
static void InitPictures() {
    static bool done = false;
    if (!done) Q_INIT_RESOURCE(playlist_pictures);
    done = true;
}

QPixmap LoadPlayListPicture(int number) {
    InitPictures();
    const QString key = QStringLiteral("playlist-picture-%1").arg(number);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    const QString path = QStringLiteral(":/playlist/%1.svg").arg(number);
    if (!QFile::exists(path)) return {};
    QSvgRenderer renderer(path);
    pixmap = QPixmap(TPlayListButton::kWidth, TPlayListButton::kHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

TPlayListButton::TPlayListButton(QWidget* parent, int id, int x, int y)
    : TToolButton(parent, id, x, y, kWidth, kHeight) {}

void TPlayListButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int offset = isDown() ? 3000 : hasFocus() ? 4000 : 1000;
    painter.drawPixmap(0, 0, LoadPlayListPicture(Id() + offset));
}
