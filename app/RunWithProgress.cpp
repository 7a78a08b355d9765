#include "app/RunWithProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <thread>

namespace quelbrin {
namespace {

// How long the window waits without a word: a save usually takes a few milliseconds, and a
// dialog that flashes past says nothing.
constexpr int kQuietMs = 400;

}  // namespace

ProgressResult RunWithProgress(
    QWidget* pParent, const QString& strLabel, const QString& strStop,
    const std::function<std::string(const std::function<bool()>&)>& job) {
    std::atomic<bool> bStop{false};
    std::atomic<bool> bDone{false};
    std::string strResult;  // the job's, written before bDone is set and read once it is
    QEventLoop loop;
    std::thread worker([&] {
        try {
            strResult = job([&bStop] { return bStop.load(); });
        } catch (...) {
            strResult.clear();
        }
        bDone.store(true, std::memory_order_release);
        // A call by name through the event queue, carrying nothing of ours: it wakes whichever of
        // the loops below is waiting (one that is not waiting yet finds bDone set).
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // Input is held back, not lost: what the user does meanwhile reaches the window afterwards.
    const auto waitQuietly = [&] {
        while (!bDone.load(std::memory_order_acquire))
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    };

    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(kQuietMs);
    if (!bDone.load(std::memory_order_acquire)) loop.exec(QEventLoop::ExcludeUserInputEvents);
    quiet.stop();
    if (!bDone.load(std::memory_order_acquire)) {
        // The dialog is modal, so it alone takes input: no other command can start meanwhile.
        QProgressDialog dialog(strLabel, strStop, 0, 0, pParent);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
            bStop = true;
            loop.quit();
        });
        dialog.show();
        while (!bDone.load(std::memory_order_acquire) && !bStop) loop.exec();
    }
    // After a stop the job gives up within milliseconds.
    waitQuietly();
    worker.join();
    return {std::move(strResult), bStop.load()};
}

}  // namespace quelbrin
