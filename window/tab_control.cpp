/*
 * Places a tab bar along the top of a widget and paints a pane frame beneath it in the current
 * style. The strip holds the selection; its change signal repaints the frame and is then passed on
 * as Change. The strip is laid out again on each resize and after each added tab.
 */
#include "window/tab_control.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <algorithm>

namespace roz::window {

namespace {
// The strip starts this far from the control's left edge.
constexpr int kStripLeft = 2;
}  // namespace

TTabControl::TTabControl(QWidget* parent) : QWidget(parent), strip_(new QTabBar(this)) {
    strip_->setObjectName(QStringLiteral("tabsStrip"));
    strip_->setDrawBase(false);
    strip_->setExpanding(false);
    strip_->setUsesScrollButtons(false);
    strip_->setFocusPolicy(Qt::StrongFocus);
    // The frame is painted from the selected tab's rectangle, so a new selection needs a repaint
    // of this widget too.
    connect(strip_, &QTabBar::currentChanged, this, [this] {
        update();
        emit Change();
    });
    PlaceStrip();
}

int TTabControl::AddTab(const QString& caption) {
    // The strip reports its first tab as a selection; that is no change of tab.
    const QSignalBlocker blocker(strip_);
    const int index = strip_->addTab(caption);
    PlaceStrip();
    return index;
}

void TTabControl::PlaceStrip() {
    const int height = strip_->sizeHint().height();
    // A control narrower than both margins gets a strip of width 0: 3 - 4 = -1 is raised to 0.
    strip_->setGeometry(kStripLeft, 0, std::max(width() - 2 * kStripLeft, 0), height);
}

void TTabControl::resizeEvent(QResizeEvent* event) {
    PlaceStrip();
    QWidget::resizeEvent(event);
}

void TTabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    frame.tabBarSize = strip_->sizeHint();
    frame.tabBarRect = strip_->geometry();
    // tabRect is in the strip's coordinates; the shift converts it to this widget's.
    frame.selectedTabRect = strip_->tabRect(strip_->currentIndex()).translated(strip_->pos());
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    // QRect::bottom() is the last row inside, hence the + 1: a strip 24 high with an overlap of 2
    // puts the pane's top at 22.
    const int top = strip_->geometry().bottom() + 1 - overlap;
    frame.rect = QRect(0, top, width(), height() - top);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace roz::window
