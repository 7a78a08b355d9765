#pragma once

#include <string>
#include <string_view>

#include "engine/run/Document.h"
#include "engine/run/Failures.h"

namespace quelbrin {

// The words for what the engine reports as values: the same texts in the window's message boxes
// and on the report command's standard error.
std::string DescribeOpenFailure(const OpenCheck& check);
std::string DescribeRunFailure(const RunFailure& failure);

// Prompts that show a text and ask a yes/no question: the window's message boxes and the
// terminal's lines share the texts above.
class CTextPrompts : public IDocumentPrompts {
public:
    void ShowOpenFailure(const OpenCheck& check) final { ShowWarning(DescribeOpenFailure(check)); }
    void ShowRunFailure(const RunFailure& failure) final {
        ShowWarning(DescribeRunFailure(failure));
    }
    bool AskToStopRun() final;

protected:
    // A message with an OK button and a warning icon.
    virtual void ShowWarning(std::string_view text) = 0;
    // A question with Yes and No, No being the default. True for Yes.
    virtual bool AskYesNo(std::string_view text) = 0;
};

}  // namespace quelbrin
