// A bevel that draws only its top edge: a lowered line, dark above light.
#pragma once

#include <QWidget>

namespace roz::window {

class TBevel : public QWidget {
    Q_OBJECT

public:
    explicit TBevel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace roz::window
