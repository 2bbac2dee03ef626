/*
 * Renders the SVG resource separately at each size, so small icons are drawn from the vector
 * picture, not scaled down.
 */
#include "window/icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace roz::window {

QIcon ApplicationIcon() {
    QSvgRenderer renderer(QStringLiteral(":/icons/rozedazoz.svg"));
    if (!renderer.isValid()) return {};
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // A new QPixmap's contents are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace roz::window
