// The program's icon, drawn from the scalable picture in icons/rozedazoz.svg.
#pragma once

#include <QIcon>

namespace roz::window {

// The icon at the usual sizes from 16 to 256 pixels; null only when the
// picture could not be read.
QIcon ApplicationIcon();

}  // namespace roz::window
