// Anchoring: a child keeps its distance to the edges of its parent that it is
// anchored to while the parent is resized. Anchored left and right it
// stretches; anchored right only it moves.
//   Anchor(Memo1, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);  // widens with its parent
#pragma once

#include <QWidget>

namespace roz::window {

// Records the widget's present distances to its parent's edges; call it once
// the widget and its parent have their designed geometry.
void Anchor(QWidget* widget, Qt::Edges edges);

}  // namespace roz::window
