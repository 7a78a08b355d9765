#include "ui/AnalysisSink.h"

#include <QMetaObject>

namespace quelbrin {

CSinkReceiver::CSinkReceiver(QObject* pParent, std::weak_ptr<CAnalysisSink> pSink)
    : QObject(pParent), m_pSink(std::move(pSink)) {
    m_timerRest.setSingleShot(true);
    m_timerRest.setInterval(CAnalysisSink::kRestMs);
    connect(&m_timerRest, &QTimer::timeout, this, [this] {
        if (const auto pSink = m_pSink.lock()) pSink->EndRest();
    });
}

std::shared_ptr<CAnalysisSink> CAnalysisSink::Create(QObject* pParent, IAnalysisTarget* pTarget) {
    std::shared_ptr<CAnalysisSink> pSink(new CAnalysisSink(pTarget));
    pSink->m_pReceiver = new CSinkReceiver(pParent, pSink);
    return pSink;
}

void CAnalysisSink::SetStatistics(std::weak_ptr<const CLogStatistics> pStats,
                                  std::weak_ptr<const std::atomic<bool>> pStop) {
    std::lock_guard lock(m_mutex);
    m_pStats = std::move(pStats);
    m_pStop = std::move(pStop);
}

void CAnalysisSink::Detach() {
    std::lock_guard lock(m_mutex);
    m_pReceiver = nullptr;
    m_pTarget = nullptr;
    m_queue.clear();
    m_pending = {};
}

void CAnalysisSink::Pending::ApplyTo(IAnalysisTarget& target) {
    if (nProgressPos) target.ApplyProgressPos(*nProgressPos);
    if (strLineText) target.ApplyLineText(*strLineText);
    if (strMalformedText) target.ApplyMalformedText(*strMalformedText);
}

void CAnalysisSink::Enqueue(Operation op, bool bOrdered) {
    m_queue.push_back(std::move(op));
    // A resting window takes what coalesces when the rest ends.
    if (m_bDrainPosted || (m_bResting && !bOrdered)) return;
    m_bDrainPosted = true;
    // A call by name carries no data of ours across the threads: the queue does, under m_mutex.
    QMetaObject::invokeMethod(m_pReceiver, "Drain", Qt::QueuedConnection);
}

void CAnalysisSink::Drain() {
    for (bool bApplied = false;; bApplied = true) {
        Operation op;
        IAnalysisTarget* pTarget = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty() || m_pTarget == nullptr) {
                m_bDrainPosted = false;
                if (!bApplied || m_pReceiver == nullptr) return;
                m_bResting = true;
                // The receiver lives on this thread, and Detach happens on it too.
                m_pReceiver->StartRest();
                return;
            }
            op = std::move(m_queue.front());
            m_queue.pop_front();
            pTarget = m_pTarget;
        }
        // Detaching happens on this thread too: the target stays alive during the call.
        op(*pTarget);
    }
}

void CAnalysisSink::EndRest() {
    {
        std::lock_guard lock(m_mutex);
        m_bResting = false;
        if (m_queue.empty()) return;
    }
    Drain();
}

void CAnalysisSink::QueueInOrder(Operation op) {
    if (m_pReceiver == nullptr) return;
    ++m_nGeneration;
    m_bFlushQueued = false;
    Enqueue(
        [pending = std::exchange(m_pending, {}),
         op = std::move(op)](IAnalysisTarget& target) mutable {
            pending.ApplyTo(target);
            op(target);
        },
        true);
}

void CAnalysisSink::QueueFlush() {
    if (m_pReceiver == nullptr || m_bFlushQueued) return;
    m_bFlushQueued = true;
    Enqueue(
        [this, nGeneration = m_nGeneration](IAnalysisTarget& target) {
            Pending pending;
            {
                std::lock_guard lock(m_mutex);
                // An ordered call queued after this flush has already taken the values with it.
                if (nGeneration != m_nGeneration) return;
                pending = std::exchange(m_pending, {});
                m_bFlushQueued = false;
            }
            pending.ApplyTo(target);
        },
        false);
}

void CAnalysisSink::SetProgressRange(int nUpper) {
    std::lock_guard lock(m_mutex);
    QueueInOrder([nUpper](IAnalysisTarget& target) { target.ApplyProgressRange(nUpper); });
}

void CAnalysisSink::SetProgressPos(int nPos) {
    std::lock_guard lock(m_mutex);
    m_pending.nProgressPos = nPos;
    QueueFlush();
}

void CAnalysisSink::SetLineText(std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_pending.strLineText.emplace(text);
    QueueFlush();
}

void CAnalysisSink::SetMalformedText(std::string_view text) {
    // Once a line is malformed this comes with every line; only a changed text is news.
    if (text == m_strMalformedSent) return;
    m_strMalformedSent.assign(text);
    std::lock_guard lock(m_mutex);
    m_pending.strMalformedText.emplace(text);
    QueueFlush();
}

void CAnalysisSink::Refresh(int nHint) {
    // A refresh shows the counters, the malformed one among them: a run's next text is news.
    m_strMalformedSent.clear();
    std::shared_ptr<const CLogStatistics> pStats;
    std::shared_ptr<const std::atomic<bool>> pStop;
    {
        std::lock_guard lock(m_mutex);
        if (m_pReceiver == nullptr) return;
        pStats = m_pStats.lock();
        pStop = m_pStop.lock();
    }
    if (pStats == nullptr) return;
    // Built here, on the worker thread, where nothing else writes the statistics; the window
    // receives a finished snapshot that it owns alone. A refill that a stop cut short (File New,
    // closing the window) shows nothing: the window keeps the tables it has.
    auto pForm = std::make_shared<FormSnapshot>();
    if (!RefreshForm(*pStats, nHint, *pForm, pStop.get())) return;
    std::lock_guard lock(m_mutex);
    QueueInOrder([pForm](IAnalysisTarget& target) { target.ApplySnapshot(*pForm); });
}

void CAnalysisSink::ShowFailure(const RunFailure& failure) {
    std::lock_guard lock(m_mutex);
    QueueInOrder([failure](IAnalysisTarget& target) { target.ApplyFailure(failure); });
}

}  // namespace quelbrin
