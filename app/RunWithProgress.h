#pragma once

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace quelbrin {

// What a job run by RunWithProgress returned, and whether the user asked it to stop.
struct ProgressResult {
    std::string strResult;
    bool bStopped = false;
};

// Runs `job` on a thread of its own and waits for it without freezing the window: the window
// goes on painting but takes no input for the first moments (most jobs end within them); then a
// modal dialog with strLabel says that the job goes on and offers strStop, which makes the
// shouldStop that the job is given answer true. The job must then end soon. Call it from the
// GUI thread; `job` must not touch widgets. An exception in the job is an empty result.
ProgressResult RunWithProgress(QWidget* pParent, const QString& strLabel, const QString& strStop,
                               const std::function<std::string(const std::function<bool()>&)>& job);

}  // namespace quelbrin
