#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quelbrin {

// Lets files be dropped onto `pWindow` from a file manager, the desktop's way to open a file. The
// first local file of a drop goes to `onDrop` (the window holds one document); drops without a
// local file are refused while they are dragged.
void AcceptFileDrops(QWidget* pWindow, std::function<void(const QString&)> onDrop);

}  // namespace quelbrin
