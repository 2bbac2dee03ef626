// A tab control: a strip of tabs along the top over one pane, whose children
// are shared by every tab (the tabs select a mode, not a page).
#pragma once

#include <QTabBar>
#include <QWidget>

namespace roz::window {

class TTabControl : public QWidget {
    Q_OBJECT

public:
    explicit TTabControl(QWidget* parent);

    int AddTab(const QString& caption);
    int TabIndex() const { return strip_->currentIndex(); }
    void SetTabIndex(int index) { strip_->setCurrentIndex(index); }

    // The strip itself: the control's place in the keyboard focus order.
    QTabBar* Strip() const { return strip_; }

signals:
    // After another tab has been selected (mouse, arrow keys or SetTabIndex);
    // TabIndex() is already the new one. Selecting the current tab sends nothing.
    void Change();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceStrip();

    QTabBar* strip_;
};

}  // namespace roz::window
