/*
 * Renders SVG files to pixmaps and keeps them in Qt's global pixmap cache, from which repeated
 * requests are served.
 */
#include "picture.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

QPixmap RenderSvgPicture(const QString& path, QSize size, qreal ratio, const QColor& ink) {
    // Every parameter that changes the picture must be part of the key, or a wrong cached one
    // would be returned.
    const QString key = QStringLiteral("svg-%1-%2x%3-%4-%5")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(ink.isValid() ? ink.name(QColor::HexArgb) : QString());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll();
    if (ink.isValid()) text.replace("currentColor", ink.name().toLatin1());
    QSvgRenderer renderer(text);
    pixmap = QPixmap(size * ratio);
    // With the ratio set, painting uses logical units: size 16 at ratio 2 gives 32 physical
    // pixels, drawn as 0 to 16.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap LoadPicture(int id, QSize size, qreal ratio, const QColor& ink) {
    return RenderSvgPicture(QStringLiteral(":/icons/%1.svg").arg(id), size, ratio, ink);
}

// Must stay outside any namespace, as the macro declares a global function.
void InitResources() { Q_INIT_RESOURCE(tamsora); }
