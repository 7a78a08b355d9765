#pragma once

#include <string_view>

#include "engine/run/Failures.h"

namespace quelbrin {

// Hints of a view update.
enum UpdateHint : int {
    kHintPlain = 0,        // the framework's update: counters only
    kHintRunStarted = 1,   // a run has reset the statistics: counters only
    kHintRunFinished = 3,  // a run has read the whole file: counters, tables and host caption
    // A run has ended in a read error or damaged data: counters, tables and host caption of the
    // lines read before it, so that the whole form shows the same lines beside the message.
    kHintRunFailed = 4,
};

// What the analysis worker may do to the window. Every call comes from the worker's thread; an
// implementation must not block on the window (the Qt one posts to the GUI thread).
class IAnalysisView {
public:
    virtual ~IAnalysisView() = default;

    virtual void SetProgressRange(int nUpper) = 0;  // the bar runs from 0 to nUpper
    virtual void SetProgressPos(int nPos) = 0;
    virtual void SetLineText(std::string_view text) = 0;
    virtual void SetMalformedText(std::string_view text) = 0;
    // The view's update with a hint. For kHintRunFinished and kHintRunFailed the implementation
    // reads the statistics on the calling (worker) thread, where nothing else writes them.
    virtual void Refresh(int nHint) = 0;
    // The run failed: a message box with an OK button and a warning icon, after the refresh.
    virtual void ShowFailure(const RunFailure& failure) = 0;
};

// Ignores every report: the worker's stand-in when a document has no view, so that its loop
// needs no checks, and a base for a view that listens to some reports only.
class CNullAnalysisView : public IAnalysisView {
public:
    void SetProgressRange(int) override {}
    void SetProgressPos(int) override {}
    void SetLineText(std::string_view) override {}
    void SetMalformedText(std::string_view) override {}
    void Refresh(int) override {}
    void ShowFailure(const RunFailure&) override {}
};

}  // namespace quelbrin
