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
    ProgressResult result;
    bool bDone = false;  // read and written on this thread only, by the queued call below
    QEventLoop loop;
    QObject receiver;
    std::thread worker([&] {
        std::string strResult;
        try {
            strResult = job([&bStop] { return bStop.load(); });
        } catch (...) {
            strResult.clear();
        }
        // Handed to this thread through its event queue: it may be waiting in any of the loops
        // below, and only there is the call carried out.
        QMetaObject::invokeMethod(
            &receiver,
            [&, strResult = std::move(strResult)]() mutable {
                result.strResult = std::move(strResult);
                bDone = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    // Input is held back, not lost: what the user does meanwhile reaches the window afterwards.
    const auto waitQuietly = [&] {
        if (!bDone) loop.exec(QEventLoop::ExcludeUserInputEvents);
    };

    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(kQuietMs);
    waitQuietly();
    quiet.stop();
    if (!bDone) {
        // The dialog is modal, so it alone takes input: no other command can start meanwhile.
        QProgressDialog dialog(strLabel, strStop, 0, 0, pParent);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
            bStop = true;
            result.bStopped = true;
            loop.quit();
        });
        dialog.show();
        if (!bDone && !bStop) loop.exec();
    }
    // After a stop the job gives up within milliseconds.
    waitQuietly();
    worker.join();
    return result;
}

}  // namespace quelbrin
