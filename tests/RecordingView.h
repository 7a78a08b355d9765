/*
 * Stands in for a run's view in tests: each override turns its call into a short text such as "pos
 * 40" and appends it to one list. A mutex guards the list, so a run may report from another thread
 * while the test reads.
 */
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/AnalysisView.h"
#include "report/Messages.h"

namespace quelbrin {

// Records every view operation as one line of text, in order.
class CRecordingView : public IAnalysisView {
public:
    void SetProgressRange(int n) override { Add("range " + std::to_string(n)); }
    void SetProgressPos(int n) override { Add("pos " + std::to_string(n)); }
    void SetLineText(std::string_view t) override { Add("line " + std::string(t)); }
    void SetMalformedText(std::string_view t) override { Add("bad " + std::string(t)); }
    void Refresh(int hint) override { Add("refresh " + std::to_string(hint)); }
    void ShowFailure(const RunFailure& f) override { Add("message " + DescribeRunFailure(f)); }

    // Returns a copy made under the lock, so the caller can walk it while more operations arrive.
    std::vector<std::string> Ops() const {
        std::lock_guard lock(m_mutex);
        return m_ops;
    }

private:
    void Add(std::string op) {
        std::lock_guard lock(m_mutex);
        m_ops.push_back(std::move(op));
    }
    // Mutable because Ops() is const and still has to lock.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_ops;
};

}  // namespace quelbrin
