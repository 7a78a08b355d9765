// Tables long enough to be built and printed on two threads, against row-by-row work.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/run/AnalysisView.h"
#include "engine/tables/LogStatistics.h"
#include "report/FormSnapshot.h"
#include "report/ListCtrlEx.h"
#include "report/ReportPrinter.h"
#include "report/ReportTexts.h"
#include "report/TableRefill.h"
#include "tests/NoNewThreads.h"

namespace quelbrin {
namespace {

// More hosts than the refill and the printers handle on one thread. Counts repeat a lot, so
// that the order after the sort by count depends on the order the rows were built in.
constexpr int kHosts = 100000;

const CLogStatistics& Statistics() {
    static const CLogStatistics stats = [] {
        CLogStatistics s;
        std::int64_t nLine = 0;
        for (int i = 0; i < kHosts; ++i) {
            // IPv4 and IPv6 hosts, one with a TAB and one with a backslash to escape.
            std::string strHost =
                i % 9 == 0 ? "2001:db8::" + std::to_string(i)
                           : "10." + std::to_string(i % 251) + "." + std::to_string(i / 251) + ".7";
            if (i == 4242) strHost = "tab\there";
            if (i == 777) strHost = "back\\slash";
            const int nHits = 1 + (i * 7919) % 5;
            for (int h = 0; h < nHits; ++h) {
                std::string strLine = strHost;
                strLine += R"( - - [d] "GET / HTTP/1.1" 200 )";
                strLine += std::to_string((i * 31 + h * 17) % 90000 - 100);
                s.ParseLine(++nLine, strLine);
            }
        }
        return s;
    }();
    return stats;
}

std::vector<std::string> Cells(const CListCtrlEx& list, int nRow) {
    std::vector<std::string> cells;
    for (int c = 0; c < list.GetColumnCount(); ++c) cells.emplace_back(list.GetItemText(nRow, c));
    return cells;
}

TEST(LargeTables, RefillGivesTheRowsOfInsertingEachHostAndSortingByCount) {
    const CLogStatistics& stats = Statistics();
    CListCtrlEx listStatus;
    CListCtrlEx listHost;
    InsertStatusColumns(listStatus);
    InsertHostColumns(listHost);
    RefillTables(stats, listStatus, listHost);

    CListCtrlEx expected;
    InsertHostColumns(expected);
    const double total = stats.m_nTotalBytes.ToDouble();
    for (const CHostTable::Entry& entry : stats.m_mapHosts.SortedEntries()) {
        const std::string strHits = FormatDecimal(entry.counts.nHits);
        const std::string strBytes = FormatDecimal(entry.counts.nBytes.Value());
        const std::string strShare = FormatShare(entry.counts.nBytes.ToDouble(), total);
        const std::string_view cells[] = {entry.host, strHits, strBytes, strShare};
        expected.InsertItem(cells);
    }
    expected.SortTextItems(1, false);

    ASSERT_EQ(listHost.GetItemCount(), kHosts);
    ASSERT_EQ(expected.GetItemCount(), kHosts);
    for (int r = 0; r < kHosts; ++r)
        ASSERT_EQ(Cells(listHost, r), Cells(expected, r)) << "row " << r;
}

// The report as its writer receives it, and the host table's part of it line by line.
class LargeReport : public testing::Test {
protected:
    LargeReport() { RefreshForm(Statistics(), kHintRunFinished, m_form); }

    std::string Write(bool bTsv) {
        std::string text;
        const ReportWriter write = [&text](std::string_view piece) { text += piece; };
        if (bTsv) {
            WriteTsvReport(m_form, Statistics().m_listBadLines, write);
        } else {
            WriteHumanReport(m_form, write);
        }
        return text;
    }

    FormSnapshot m_form;
};

TEST_F(LargeReport, TsvHasOneRecordPerRowInOrder) {
    std::istringstream lines(Write(true));
    std::string strLine;
    int nRow = 0;
    while (std::getline(lines, strLine)) {
        if (strLine.rfind("host\t", 0) != 0) continue;
        ASSERT_LT(nRow, kHosts);
        std::string strExpected = "host";
        for (const std::string& cell : Cells(m_form.listHost, nRow)) {
            strExpected += '\t';
            AppendTsvField(strExpected, cell);
        }
        ASSERT_EQ(strLine, strExpected) << "row " << nRow;
        ++nRow;
    }
    EXPECT_EQ(nRow, kHosts);
}

TEST_F(LargeReport, HumanTableHasOneAlignedLinePerRowInOrder) {
    const std::string strText = Write(false);
    std::istringstream lines(strText.substr(strText.find(m_form.strHostCaption)));
    std::string strLine;
    std::getline(lines, strLine);  // the caption
    std::getline(lines, strLine);  // the headings
    std::size_t nWidth = 0;
    for (int r = 0; r < kHosts; ++r) {
        ASSERT_TRUE(std::getline(lines, strLine));
        std::vector<std::string> cells = Cells(m_form.listHost, r);
        for (std::string& cell : cells) cell = EscapeForTerminal(cell);
        // Host on the left, the numbers on the right, every line as wide as the widest.
        std::istringstream words(strLine);
        std::vector<std::string> vecWords;
        for (std::string strWord; words >> strWord;) vecWords.push_back(strWord);
        ASSERT_EQ(vecWords, cells) << "row " << r;
        ASSERT_EQ(strLine.rfind(cells.front(), 0), 0u) << "row " << r;
        if (r == 0) nWidth = strLine.size();
        ASSERT_EQ(strLine.size(), nWidth) << "row " << r;
    }
    ASSERT_TRUE(std::getline(lines, strLine));
    EXPECT_EQ(strLine, "");
}

TEST(NoNewThreads, MakeAThreadFailToStart) {
    // The guard the tests below rely on: without it they would prove nothing.
    const CNoNewThreads noThreads;
    EXPECT_THROW(std::thread([] {}).join(), std::system_error);
}

TEST_F(LargeReport, BothReportsAreTheSameWhenNoSecondThreadCanStart) {
    // A table this long is formatted on two threads; where the second cannot start (no memory
    // for its stack, no threads left to the user), the calling thread formats every chunk.
    for (const bool bTsv : {true, false}) {
        const std::string strOnTwoThreads = Write(bTsv);
        std::string strOnOne;
        {
            const CNoNewThreads noThreads;
            strOnOne = Write(bTsv);
        }
        EXPECT_EQ(strOnOne.size(), strOnTwoThreads.size()) << (bTsv ? "tsv" : "human");
        EXPECT_TRUE(strOnOne == strOnTwoThreads) << (bTsv ? "tsv" : "human");
    }
}

TEST(LargeTables, RefillAndSortsAreTheSameWhenNoSecondThreadCanStart) {
    // Every part that uses a second thread: the host keys' sort and merge, the two halves of the
    // rows, the quicksort sharing its ranges, the dealing sort of distinct texts.
    const CLogStatistics& stats = Statistics();
    const auto refillAndSort = [&stats] {
        FormSnapshot form;
        RefreshForm(stats, kHintRunFinished, form);
        std::vector<std::vector<std::string>> rows;
        for (const int nCol : {2, 0, 3}) {
            form.listHost.SortTextItems(nCol, nCol != 0);
            rows.push_back(Cells(form.listHost, 0));
            rows.push_back(Cells(form.listHost, kHosts / 2));
            rows.push_back(Cells(form.listHost, kHosts - 1));
        }
        std::string strAll;
        for (int r = 0; r < kHosts; ++r) {
            for (const std::string& cell : Cells(form.listHost, r)) strAll += cell + '\t';
        }
        return std::pair{rows, strAll};
    };
    const auto onTwoThreads = refillAndSort();
    const CNoNewThreads noThreads;
    const auto onOne = refillAndSort();
    EXPECT_EQ(onOne.first, onTwoThreads.first);
    EXPECT_TRUE(onOne.second == onTwoThreads.second);
}

}  // namespace
}  // namespace quelbrin
