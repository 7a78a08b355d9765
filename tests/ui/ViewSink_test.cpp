// The worker's reports crossing to the GUI thread: order kept, superseded values dropped, and
// nothing delivered once the window has gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

#include "engine/run/AnalysisView.h"
#include "engine/tables/LogStatistics.h"
#include "report/Messages.h"
#include "ui/AnalysisSink.h"

namespace quelbrin::test {
namespace {

// Writes down every operation that reaches the GUI thread, with the thread it arrived on.
class CRecordingTarget final : public IAnalysisTarget {
public:
    void ApplyProgressRange(int n) override { Record("range " + std::to_string(n)); }
    void ApplyProgressPos(int n) override { Record("pos " + std::to_string(n)); }
    void ApplyLineText(const std::string& text) override { Record("line " + text); }
    void ApplyMalformedText(const std::string& text) override { Record("bad " + text); }
    void ApplySnapshot(FormSnapshot& form) override {
        Record("report " + form.strRequests + (form.bHasTables ? " tables " : " ") +
               std::to_string(form.listHost.GetItemCount()));
    }
    void ApplyFailure(const RunFailure& failure) override {
        Record("message " + DescribeRunFailure(failure));
    }

    std::vector<std::string> vecEvents;
    bool bAllOnGuiThread = true;

private:
    void Record(std::string strEvent) {
        bAllOnGuiThread = bAllOnGuiThread && std::this_thread::get_id() == m_guiThread;
        vecEvents.push_back(std::move(strEvent));
    }
    std::thread::id m_guiThread = std::this_thread::get_id();
};

class ViewSinkTest : public testing::Test {
protected:
    ViewSinkTest() {
        m_pStats->ParseLine(1,
                            R"(10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "GET / HTTP/1.0" 200 10)");
        m_pStats->ParseLine(2,
                            R"(10.0.0.2 - - [10/Oct/2000:13:55:36 -0700] "GET / HTTP/1.0" 404 10)");
        m_pSink->SetStatistics(m_pStats);
    }
    // Runs `work` on a thread of its own, as the worker does, and waits for it.
    static void OnWorker(const std::function<void()>& work) { std::thread(work).join(); }

    QObject m_context;
    CRecordingTarget m_target;
    std::shared_ptr<CLogStatistics> m_pStats = std::make_shared<CLogStatistics>();
    std::shared_ptr<CAnalysisSink> m_pSink = CAnalysisSink::Create(&m_context, &m_target);
};

TEST_F(ViewSinkTest, ReportsArriveOnTheGuiThreadInOrderWithOnlyTheLatestValues) {
    OnWorker([&] {
        m_pSink->SetProgressRange(1000);
        m_pSink->Refresh(kHintRunStarted);
        for (int i = 1; i <= 50; ++i) {
            m_pSink->SetProgressPos(i * 10);
            m_pSink->SetLineText(std::to_string(i * 300));
        }
        m_pSink->SetMalformedText("1");
        m_pSink->Refresh(kHintRunFinished);
        m_pSink->SetLineText("last");
    });
    EXPECT_TRUE(m_target.vecEvents.empty());  // nothing runs until the GUI thread's loop does

    QCoreApplication::processEvents();
    const std::vector<std::string> expected = {
        "range 1000", "report 2 0",        "pos 500",   "line 15000",
        "bad 1",      "report 2 tables 2", "line last",
    };
    EXPECT_EQ(m_target.vecEvents, expected);
    EXPECT_TRUE(m_target.bAllOnGuiThread);
}

TEST_F(ViewSinkTest, AValueSetAfterAnOrderedReportDoesNotOvertakeIt) {
    OnWorker([&] {
        m_pSink->SetMalformedText("3");
        m_pSink->Refresh(kHintRunStarted);  // shows malformed "0" from the counters
        m_pSink->SetMalformedText("4");
    });
    QCoreApplication::processEvents();
    const std::vector<std::string> expected = {"bad 3", "report 2 0", "bad 4"};
    EXPECT_EQ(m_target.vecEvents, expected);
}

TEST_F(ViewSinkTest, AnUnchangedMalformedTextCrossesOnceUntilTheCountersAreShownAgain) {
    const auto oneRound = [&](const char* pszFirst, const char* pszSecond) {
        OnWorker([&] {
            // The worker repeats the count with every line once one line was malformed.
            for (int i = 0; i < 3; ++i) m_pSink->SetMalformedText(pszFirst);
        });
        QCoreApplication::processEvents();
        OnWorker([&] { m_pSink->SetMalformedText(pszSecond); });
        QCoreApplication::processEvents();
    };
    oneRound("1", "1");
    OnWorker([&] { m_pSink->Refresh(kHintRunStarted); });  // shows malformed "0"
    oneRound("1", "2");
    // "2" may come while the window rests after the drain that showed "1".
    const std::vector<std::string> expected = {"bad 1", "report 2 0", "bad 1", "bad 2"};
    static_cast<void>(QTest::qWaitFor([&] { return m_target.vecEvents == expected; }));
    EXPECT_EQ(m_target.vecEvents, expected);
}

TEST_F(ViewSinkTest, AValueThatComesWhileTheWindowRestsArrivesWithNoFurtherReport) {
    OnWorker([&] { m_pSink->SetLineText("300"); });
    QCoreApplication::processEvents();
    OnWorker([&] { m_pSink->SetLineText("600"); });  // the worker then waits for more input
    const std::vector<std::string> expected = {"line 300", "line 600"};
    static_cast<void>(QTest::qWaitFor([&] { return m_target.vecEvents == expected; }));
    EXPECT_EQ(m_target.vecEvents, expected);
}

// A run stopped while its refill goes on (File New, closing the window) sends no tables: the
// window keeps what it shows, and the counters come with the next refresh.
TEST_F(ViewSinkTest, ARefillCutShortByAStopSendsNothing) {
    const auto pStop = std::make_shared<std::atomic<bool>>(true);
    m_pSink->SetStatistics(m_pStats, pStop);
    OnWorker([&] {
        m_pSink->Refresh(kHintRunFinished);
        m_pSink->Refresh(kHintPlain);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(m_target.vecEvents, (std::vector<std::string>{"report 2 0"}));
    *pStop = false;
    OnWorker([&] { m_pSink->Refresh(kHintRunFinished); });
    QCoreApplication::processEvents();
    EXPECT_EQ(m_target.vecEvents, (std::vector<std::string>{"report 2 0", "report 2 tables 2"}));
}

TEST_F(ViewSinkTest, NothingArrivesAfterDetachEvenWhenQueuedBefore) {
    OnWorker([&] {
        m_pSink->SetProgressRange(10);
        m_pSink->SetLineText("300");
        m_pSink->ShowFailure({RunFailure::Kind::kOpen, {}, 0});
    });
    m_pSink->Detach();
    OnWorker([&] {
        m_pSink->Refresh(kHintRunFinished);
        m_pSink->SetProgressPos(5);
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_target.vecEvents.empty());
}

}  // namespace
}  // namespace quelbrin::test
