#pragma once

#include <QStringList>
#include <functional>

class QWidget;

namespace quelbrin {

// Lets files be dropped onto `pWindow` from a file manager, the desktop's way to open a file. The
// dropped files go to `onDrop` together, in the drop's order, since several are analysed as one
// run, as on the command line. A drop is refused while it is dragged unless every item in it is
// a local file: nothing of a drop is left out without a word.
void AcceptFileDrops(QWidget* pWindow, std::function<void(const QStringList&)> onDrop);

}  // namespace quelbrin
