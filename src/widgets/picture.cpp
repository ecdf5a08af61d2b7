#include "picture.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

QPixmap LoadPicture(int id, QSize size) {
    const QString key = QStringLiteral("picture-%1-%2x%3").arg(id).arg(size.width()).arg(size.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    if (!QFile::exists(path)) return {};
    QSvgRenderer renderer(path);
    pixmap = QPixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void InitResources() { Q_INIT_RESOURCE(tamsora); }
