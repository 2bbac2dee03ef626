#include "window/bevel.h"

#include <QPainter>

namespace roz::window {

TBevel::TBevel(QWidget* parent) : QWidget(parent) {
    // Purely decoration: clicks and focus pass to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int right = width() - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, right, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, right, 1);
}

}  // namespace roz::window
