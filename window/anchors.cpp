/*
 * Anchor finds the TAnchorKeeper among the parent's children, or creates it, and stores the
 * widget's geometry together with the parent's size. The keeper filters the parent's events and,
 * on a resize, places its widgets from those stored values rather than from their current
 * geometry, so repeated resizes add up no drift.
 */
#include "window/anchors.h"

#include <QEvent>
#include <QPointer>
#include <vector>

namespace roz::window {

namespace {

struct TAnchored {
    QPointer<QWidget> widget;
    Qt::Edges edges;
    QRect designed;    // geometry when anchored
    QSize parentSize;  // the parent's size at that moment
};

// Lives as a child of the parent and re-places its anchored children after
// every resize of the parent.
class TAnchorKeeper : public QObject {
public:
    explicit TAnchorKeeper(QWidget* parent) : QObject(parent) { parent->installEventFilter(this); }

    void Add(QWidget* widget, Qt::Edges edges) {
        anchored_.push_back({widget, edges, widget->geometry(), widget->parentWidget()->size()});
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QWidget*>(watched)->size();
            for (const TAnchored& a : anchored_) {
                // The QPointer turns null once its widget is deleted; the stale entry stays and is
                // skipped.
                if (a.widget) a.widget->setGeometry(Placed(a, size));
            }
        }
        // False lets the parent still receive the event.
        return false;
    }

private:
    // With a parent stored at 442 wide and now 500, dx is 58: left and right anchors widen a
    // 100-pixel child to 158, right alone shifts it by 58.
    static QRect Placed(const TAnchored& a, QSize size) {
        QRect r = a.designed;
        const int dx = size.width() - a.parentSize.width();
        const int dy = size.height() - a.parentSize.height();
        if (a.edges & Qt::RightEdge) {
            if (a.edges & Qt::LeftEdge) {
                r.setWidth(r.width() + dx);
            } else {
                r.translate(dx, 0);
            }
        }
        if (a.edges & Qt::BottomEdge) {
            if (a.edges & Qt::TopEdge) {
                r.setHeight(r.height() + dy);
            } else {
                r.translate(0, dy);
            }
        }
        return r;
    }

    std::vector<TAnchored> anchored_;
};

}  // namespace

void Anchor(QWidget* widget, Qt::Edges edges) {
    QWidget* parent = widget->parentWidget();
    TAnchorKeeper* keeper = nullptr;
    for (QObject* child : parent->children()) {
        // TAnchorKeeper has no Q_OBJECT, so qobject_cast could not find it.
        if (auto* found = dynamic_cast<TAnchorKeeper*>(child)) keeper = found;
    }
    if (keeper == nullptr) keeper = new TAnchorKeeper(parent);
    keeper->Add(widget, edges);
}

}  // namespace roz::window
