// The window's form over every golden case: what it shows after the run (counters, line count,
// caption, both tables in their order, cells escaped as on a terminal) is what the case's records
// say, field for field.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "GoldenCases.h"
#include "WindowTestSupport.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "ui/LogAnalyzerView.h"

namespace quelbrin::test {
namespace {

TEST(GoldenForm, EveryCaseShowsItsRecords) {
    std::string strProblems;
    const std::vector<GoldenCase> cases = GoldenCases(strProblems);
    EXPECT_EQ(strProblems, "") << "incomplete cases in " << GoldenDir();
    ASSERT_TRUE(std::any_of(cases.begin(), cases.end(),
                            [](const GoldenCase& c) { return c.strName == "basic"; }));
    for (const GoldenCase& golden : cases) {
        SCOPED_TRACE(golden.strName);
        // A document with its form, as the application puts them together.
        const auto pPrompts = std::make_shared<CScriptedPrompts>();
        const auto pDoc = CLogAnalyzerDoc::Create();
        CLogAnalyzerView view;
        pDoc->AddView(&view);
        pDoc->SetPrompts(pPrompts);
        pDoc->OnNewDocument();
        view.OnInitialUpdate();

        ASSERT_TRUE(pDoc->OnOpenDocuments(golden.vecLogs));
        view.OnInitialUpdate();
        FinishRun(*pDoc);
        EXPECT_EQ(pDoc->m_pAnalyzeThread->ExitCode(), 1U);
        EXPECT_TRUE(pPrompts->vecWarnings.empty());
        const ShownForm expected = FromRecords(ParseRecords(ReadFile(golden.tsv)));
        ASSERT_FALSE(expected.mapFields.empty()) << golden.tsv;
        EXPECT_EQ(ShownIn(view), expected);
        pDoc->RemoveView(&view);
    }
}

}  // namespace
}  // namespace quelbrin::test
