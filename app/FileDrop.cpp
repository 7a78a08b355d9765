#include "app/FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <utility>

namespace quelbrin {
namespace {

// The dragged items as local files, in their order; empty when there are none, or when any of
// them is not a local file (a web address cannot be read as a log).
QStringList DroppedFiles(const QMimeData* pData) {
    if (pData == nullptr || !pData->hasUrls()) return {};
    QStringList files;
    for (const QUrl& url : pData->urls()) {
        if (!url.isLocalFile()) return {};
        files << url.toLocalFile();
    }
    return files;
}

// Watches the window's drag events, so that the window class itself needs no drop code.
class CFileDropFilter final : public QObject {
public:
    CFileDropFilter(QWidget* pWindow, std::function<void(const QStringList&)> onDrop)
        : QObject(pWindow), m_onDrop(std::move(onDrop)) {}

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::DragEnter || pEvent->type() == QEvent::DragMove) {
            auto* pDrag = static_cast<QDragMoveEvent*>(pEvent);
            if (!DroppedFiles(pDrag->mimeData()).isEmpty()) {
                pDrag->acceptProposedAction();
            } else {
                pDrag->ignore();
            }
            return true;
        }
        if (pEvent->type() == QEvent::Drop) {
            auto* pDrop = static_cast<QDropEvent*>(pEvent);
            const QStringList files = DroppedFiles(pDrop->mimeData());
            if (files.isEmpty()) return false;
            pDrop->acceptProposedAction();
            // Opened once the drop has completed: a message box shown inside the drop would
            // hold the file manager's drag until it is closed.
            QTimer::singleShot(0, this, [this, files] { m_onDrop(files); });
            return true;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void(const QStringList&)> m_onDrop;
};

}  // namespace

void AcceptFileDrops(QWidget* pWindow, std::function<void(const QStringList&)> onDrop) {
    pWindow->setAcceptDrops(true);
    pWindow->installEventFilter(new CFileDropFilter(pWindow, std::move(onDrop)));
}

}  // namespace quelbrin
