#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/run/AnalysisView.h"
#include "report/FormSnapshot.h"

namespace quelbrin {

class CLogStatistics;
class CSinkReceiver;

// The window's side of the worker's view operations; called on the GUI thread only.
class IAnalysisTarget {
public:
    virtual ~IAnalysisTarget() = default;
    virtual void ApplyProgressRange(int nUpper) = 0;
    virtual void ApplyProgressPos(int nPos) = 0;
    virtual void ApplyLineText(const std::string& text) = 0;
    virtual void ApplyMalformedText(const std::string& text) = 0;
    virtual void ApplySnapshot(FormSnapshot& form) = 0;
    virtual void ApplyFailure(const RunFailure& failure) = 0;
};

// Carries the worker's view operations to the GUI thread without ever waiting for it. Every
// operation joins a queue that the GUI thread drains in order; progress position, line text and
// malformed text coalesce, the latest value replacing one that is still waiting. The queue is
// guarded by our own mutex, so the hand-over between the threads is visible to the thread
// sanitizer; Qt only carries a bare wake-up call. After a drain the window rests for a frame
// (kRestMs): values that coalesce wait for its end instead of waking the GUI thread, which would
// otherwise repaint the counters thousands of times a second and take a core from the run.
// Ordered calls (a refresh, the range, a message) wake it at once. Shared by the view and the
// worker, so it outlives whichever goes first: after Detach (the view's destructor), reports are
// dropped.
class CAnalysisSink final : public IAnalysisView,
                            public std::enable_shared_from_this<CAnalysisSink> {
public:
    // A sink whose drain runs on `pParent`'s thread, through a helper object that `pParent` owns.
    static std::shared_ptr<CAnalysisSink> Create(QObject* pParent, IAnalysisTarget* pTarget);

    // The statistics that a refresh reads on the worker thread, and the run's stop flag, which
    // the refill of a finished run looks at; the run holds both alive.
    void SetStatistics(std::weak_ptr<const CLogStatistics> pStats,
                       std::weak_ptr<const std::atomic<bool>> pStop = {});
    void Detach();
    // Applies everything queued so far; GUI thread only.
    void Drain();
    // The end of the rest after a drain: applies what came meanwhile; GUI thread only.
    void EndRest();

    // How long the window rests after a drain: about one frame of a 60 Hz screen.
    static constexpr int kRestMs = 16;

    void SetProgressRange(int nUpper) override;
    void SetProgressPos(int nPos) override;
    void SetLineText(std::string_view text) override;
    void SetMalformedText(std::string_view text) override;
    void Refresh(int nHint) override;
    void ShowFailure(const RunFailure& failure) override;

private:
    explicit CAnalysisSink(IAnalysisTarget* pTarget) : m_pTarget(pTarget) {}

    struct Pending {
        std::optional<int> nProgressPos;
        std::optional<std::string> strLineText;
        std::optional<std::string> strMalformedText;
        void ApplyTo(IAnalysisTarget& target);
    };
    using Operation = std::function<void(IAnalysisTarget&)>;

    // Queues `op` behind everything queued so far, taking the coalesced values with it so that
    // none of them can overtake it. Caller holds m_mutex.
    void QueueInOrder(Operation op);
    // Makes sure one flush of the coalesced values is queued. Caller holds m_mutex.
    void QueueFlush();
    // Queues `op`; an ordered one wakes the GUI thread even while it rests. Caller holds m_mutex.
    void Enqueue(Operation op, bool bOrdered);

    std::mutex m_mutex;
    CSinkReceiver* m_pReceiver = nullptr;  // null once detached
    IAnalysisTarget* m_pTarget;
    std::weak_ptr<const CLogStatistics> m_pStats;
    std::weak_ptr<const std::atomic<bool>> m_pStop;
    std::deque<Operation> m_queue;
    bool m_bDrainPosted = false;
    bool m_bResting = false;  // a drain ended less than kRestMs ago
    Pending m_pending;
    std::uint64_t m_nGeneration = 0;  // a flush queued before the latest ordered call is void
    bool m_bFlushQueued = false;
    // The malformed text last queued. Only the worker calls the view operations, and one run's
    // worker has ended before the next one starts, so this needs no lock.
    std::string m_strMalformedSent;
};

// Wakes the sink's drain on the GUI thread, and times the rest after it.
class CSinkReceiver final : public QObject {
    Q_OBJECT
public:
    CSinkReceiver(QObject* pParent, std::weak_ptr<CAnalysisSink> pSink);

    void StartRest() { m_timerRest.start(); }

public slots:
    void Drain() {
        if (const auto pSink = m_pSink.lock()) pSink->Drain();
    }

private:
    std::weak_ptr<CAnalysisSink> m_pSink;
    QTimer m_timerRest;
};

}  // namespace quelbrin
