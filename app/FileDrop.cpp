#include "app/FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <utility>

namespace quelbrin {
namespace {

// The first local file among the dragged items, or empty.
QString DroppedFile(const QMimeData* pData) {
    if (pData == nullptr || !pData->hasUrls()) return {};
    for (const QUrl& url : pData->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return {};
}

// Watches the window's drag events, so that the window class itself needs no drop code.
class CFileDropFilter final : public QObject {
public:
    CFileDropFilter(QWidget* pWindow, std::function<void(const QString&)> onDrop)
        : QObject(pWindow), m_onDrop(std::move(onDrop)) {}

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::DragEnter || pEvent->type() == QEvent::DragMove) {
            auto* pDrag = static_cast<QDragMoveEvent*>(pEvent);
            if (!DroppedFile(pDrag->mimeData()).isEmpty()) {
                pDrag->acceptProposedAction();
            } else {
                pDrag->ignore();
            }
            return true;
        }
        if (pEvent->type() == QEvent::Drop) {
            auto* pDrop = static_cast<QDropEvent*>(pEvent);
            const QString strFile = DroppedFile(pDrop->mimeData());
            if (strFile.isEmpty()) return false;
            pDrop->acceptProposedAction();
            // Opened once the drop has completed: a message box shown inside the drop would
            // hold the file manager's drag until it is closed.
            QTimer::singleShot(0, this, [this, strFile] { m_onDrop(strFile); });
            return true;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void(const QString&)> m_onDrop;
};

}  // namespace

void AcceptFileDrops(QWidget* pWindow, std::function<void(const QString&)> onDrop) {
    pWindow->setAcceptDrops(true);
    pWindow->installEventFilter(new CFileDropFilter(pWindow, std::move(onDrop)));
}

}  // namespace quelbrin
