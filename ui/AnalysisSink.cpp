#include "ui/AnalysisSink.h"

#include <QMetaObject>

namespace quelbrin {

CAnalysisSink::CAnalysisSink(QObject* pContext, IAnalysisTarget* pTarget)
    : m_pContext(pContext), m_pTarget(pTarget) {}

void CAnalysisSink::SetStatistics(std::weak_ptr<const CLogStatistics> pStats) {
    std::lock_guard lock(m_mutex);
    m_pStats = std::move(pStats);
}

void CAnalysisSink::Detach() {
    std::lock_guard lock(m_mutex);
    m_pContext = nullptr;
    m_pTarget = nullptr;
    m_pending = {};
}

void CAnalysisSink::Pending::ApplyTo(IAnalysisTarget& target) {
    if (nProgressPos) target.ApplyProgressPos(*nProgressPos);
    if (strLineText) target.ApplyLineText(*strLineText);
    if (strMalformedText) target.ApplyMalformedText(*strMalformedText);
}

void CAnalysisSink::PostInOrder(Operation op) {
    if (m_pContext == nullptr) return;
    ++m_nGeneration;
    m_bFlushPosted = false;
    auto pending = std::exchange(m_pending, {});
    // The queued call runs on the context's thread, which is also the only thread that detaches:
    // a target still attached when the call starts stays alive until it returns. Qt discards
    // calls still waiting when the context object is destroyed.
    QMetaObject::invokeMethod(
        m_pContext,
        [self = shared_from_this(), pending = std::move(pending), op = std::move(op)]() mutable {
            IAnalysisTarget* pTarget = nullptr;
            {
                std::lock_guard lock(self->m_mutex);
                pTarget = self->m_pTarget;
            }
            if (pTarget == nullptr) return;
            pending.ApplyTo(*pTarget);
            op(*pTarget);
        },
        Qt::QueuedConnection);
}

void CAnalysisSink::PostFlush() {
    if (m_pContext == nullptr || m_bFlushPosted) return;
    m_bFlushPosted = true;
    QMetaObject::invokeMethod(
        m_pContext,
        [self = shared_from_this(), nGeneration = m_nGeneration] { self->Flush(nGeneration); },
        Qt::QueuedConnection);
}

void CAnalysisSink::Flush(std::uint64_t nGeneration) {
    Pending pending;
    IAnalysisTarget* pTarget = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // An ordered call posted after this flush has already taken the values with it.
        if (nGeneration != m_nGeneration || m_pTarget == nullptr) return;
        pending = std::exchange(m_pending, {});
        m_bFlushPosted = false;
        pTarget = m_pTarget;
    }
    pending.ApplyTo(*pTarget);
}

void CAnalysisSink::SetProgressRange(int nUpper) {
    std::lock_guard lock(m_mutex);
    PostInOrder([nUpper](IAnalysisTarget& target) { target.ApplyProgressRange(nUpper); });
}

void CAnalysisSink::SetProgressPos(int nPos) {
    std::lock_guard lock(m_mutex);
    m_pending.nProgressPos = nPos;
    PostFlush();
}

void CAnalysisSink::SetLineText(std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_pending.strLineText.emplace(text);
    PostFlush();
}

void CAnalysisSink::SetMalformedText(std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_pending.strMalformedText.emplace(text);
    PostFlush();
}

void CAnalysisSink::Refresh(int nHint) {
    std::shared_ptr<const CLogStatistics> pStats;
    {
        std::lock_guard lock(m_mutex);
        if (m_pContext == nullptr) return;
        pStats = m_pStats.lock();
    }
    if (pStats == nullptr) return;
    // Built here, on the worker thread, where nothing else writes the statistics; the window
    // receives a finished report that it owns alone.
    auto pReport = std::make_shared<CRunReport>(BuildRunReport(*pStats, nHint));
    std::lock_guard lock(m_mutex);
    PostInOrder([pReport](IAnalysisTarget& target) { target.ApplyRunReport(*pReport); });
}

void CAnalysisSink::ShowMessage(std::string_view text) {
    std::lock_guard lock(m_mutex);
    PostInOrder(
        [strText = std::string(text)](IAnalysisTarget& target) { target.ApplyMessage(strText); });
}

}  // namespace quelbrin
