#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/AnalysisView.h"
#include "ui/RunReport.h"

namespace quelbrin {

class CLogStatistics;

// The window's side of the worker's view operations; called on the GUI thread only.
class IAnalysisTarget {
public:
    virtual ~IAnalysisTarget() = default;
    virtual void ApplyProgressRange(int nUpper) = 0;
    virtual void ApplyProgressPos(int nPos) = 0;
    virtual void ApplyLineText(const std::string& text) = 0;
    virtual void ApplyMalformedText(const std::string& text) = 0;
    virtual void ApplyRunReport(CRunReport& report) = 0;
    virtual void ApplyMessage(const std::string& text) = 0;
};

// Carries the worker's view operations to the GUI thread without ever waiting for it. Every
// operation becomes a queued call on `pContext`'s thread, in the order the worker made them;
// progress position, line text and malformed text coalesce, the latest value replacing one that
// is still waiting. Shared by the view and the worker, so it outlives whichever goes first: after
// Detach (the view's destructor), reports are dropped.
class CAnalysisSink final : public IAnalysisView,
                            public std::enable_shared_from_this<CAnalysisSink> {
public:
    CAnalysisSink(QObject* pContext, IAnalysisTarget* pTarget);

    // The statistics that a refresh reads on the worker thread; the run holds them alive.
    void SetStatistics(std::weak_ptr<const CLogStatistics> pStats);
    void Detach();

    void SetProgressRange(int nUpper) override;
    void SetProgressPos(int nPos) override;
    void SetLineText(std::string_view text) override;
    void SetMalformedText(std::string_view text) override;
    void Refresh(int nHint) override;
    void ShowMessage(std::string_view text) override;

private:
    struct Pending {
        std::optional<int> nProgressPos;
        std::optional<std::string> strLineText;
        std::optional<std::string> strMalformedText;
        void ApplyTo(IAnalysisTarget& target);
    };
    using Operation = std::function<void(IAnalysisTarget&)>;

    // Posts `op` behind everything posted so far, taking the coalesced values with it so that
    // none of them can overtake it. Caller holds m_mutex.
    void PostInOrder(Operation op);
    // Makes sure one flush of the coalesced values is waiting. Caller holds m_mutex.
    void PostFlush();
    void Flush(std::uint64_t nGeneration);

    std::mutex m_mutex;
    QObject* m_pContext;  // null once detached
    IAnalysisTarget* m_pTarget;
    std::weak_ptr<const CLogStatistics> m_pStats;
    Pending m_pending;
    std::uint64_t m_nGeneration = 0;  // a flush posted before the latest ordered call is void
    bool m_bFlushPosted = false;
};

}  // namespace quelbrin
