/*
 * Checks a list of text cells through its public calls: how two cells compare under each sort
 * type, how a sort moves whole rows, what column clicks remember and what an observer hears. The
 * small tests build a list with MakeList, which numbers the rows by their starting position, and
 * read it back with ColumnTexts and RowData. The large tests run the same sorts on the list and on
 * a plain reference quicksort and compare those row numbers, so rows with equal keys must also
 * land in the same places. Random data comes from fixed seeds, so a failing round can be run
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "report/ListCtrlEx.h"
#include "tests/TextSortReference.h"

namespace quelbrin {
namespace {

// A list with one column per sort type and the rows in exactly the given order.
CListCtrlEx MakeList(const std::vector<int>& vecTypes,
                     const std::vector<std::vector<std::string>>& vecRows) {
    // The columns go in from left to right, so each one lands at the index under which its sort
    // type is registered. The rows go in through ReplaceRows because InsertItem would place them
    // by their first cell and lose the order given.
    CListCtrlEx list;
    for (std::size_t c = 0; c < vecTypes.size(); ++c) {
        list.InsertColumn(static_cast<int>(c), std::to_string(c), LVCFMT_LEFT, vecTypes[c]);
    }
    std::vector<ListRow> rows;
    for (std::size_t r = 0; r < vecRows.size(); ++r) {
        ListRow& row = rows.emplace_back();
        row.cells = CRowCells(vecRows[r]);
        row.nData = static_cast<std::intptr_t>(r);  // the row's original position
    }
    list.ReplaceRows(rows);
    return list;
}

// Each cell is copied into a string of its own, so a result stays valid when the list is sorted or
// emptied afterwards.
std::vector<std::string> ColumnTexts(const CListCtrlEx& list, int nCol) {
    std::vector<std::string> texts;
    for (int r = 0; r < list.GetItemCount(); ++r) texts.emplace_back(list.GetItemText(r, nCol));
    return texts;
}

// For a list from MakeList this is the permutation a sort made: entry r is the starting position
// of the row that is now at r. Starting from {"3", "10", "2"}, an ascending integer sort gives 2,
// 0, 1.
std::vector<std::intptr_t> RowData(const CListCtrlEx& list) {
    std::vector<std::intptr_t> data;
    for (int r = 0; r < list.GetItemCount(); ++r) data.push_back(list.GetItemData(r));
    return data;
}

// Reduces a comparison result to -1, 0 or 1, so that the tests depend on its sign and not on its
// size: -7 gives 0 - 1 = -1.
int Sign(int n) {
    return (n > 0) - (n < 0);
}

// Two texts and the order expected of them. nExpectedSign has to be -1, 0 or 1, since it is
// compared with what Sign returns and negated for the swapped pair. A sort type of 0 stands for a
// column that has none registered.
struct CompareCase {
    std::string a;
    std::string b;
    int nSortType;
    int nExpectedSign;
};

// GoogleTest finds this overload by the argument's type and uses it to name a failing case.
// PrintToString quotes and escapes the texts, so that a zero byte or a UTF-8 byte can be read in
// the output.
void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b) << " as "
        << c.nSortType;
}

class CompareTexts : public testing::TestWithParam<CompareCase> {};

// Each pair is compared both ways round, because a sort needs an order that reverses when its
// arguments do. A pair expected to be equal must give 0 both times.
TEST_P(CompareTexts, GivesSignOfOrder) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(Sign(CListCtrlEx::Compare(c.a, c.b, c.nSortType)), c.nExpectedSign)
        << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(CListCtrlEx::Compare(c.b, c.a, c.nSortType)), -c.nExpectedSign)
        << c.b << " vs " << c.a;
}

// Text is compared byte by byte, so "10" comes before "2" and a prefix comes before the longer
// text. The pair with a zero byte is built with an explicit length of 3; without it both strings
// would end at "a" and compare equal.
INSTANTIATE_TEST_SUITE_P(
    Text, CompareTexts,
    testing::Values(CompareCase{"10", "2", SORT_TEXT, -1}, CompareCase{"abc", "abc", SORT_TEXT, 0},
                    CompareCase{"ab", "abc", SORT_TEXT, -1}, CompareCase{"B", "a", SORT_TEXT, -1},
                    // Unsigned bytes: UTF-8 lead bytes sort after ASCII.
                    CompareCase{"z", "\xC3\xA9", SORT_TEXT, -1},
                    CompareCase{std::string("a\0b", 3), std::string("a\0c", 3), SORT_TEXT, -1},
                    CompareCase{"", "", SORT_TEXT, 0}));

// An integer key is the number at the start of the text after leading blanks, and 0 if there is
// none, so "12abc" equals "12" and "abc" equals "0". 3000000000 does not fit 32 bits: cut down to
// them it would be -1294967296 and sort on the wrong side of 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Int, CompareTexts,
    testing::Values(CompareCase{"3", "10", SORT_INT, -1}, CompareCase{" -5", "-5", SORT_INT, 0},
                    CompareCase{"abc", "0", SORT_INT, 0}, CompareCase{"12abc", "12", SORT_INT, 0},
                    CompareCase{"3000000000", "2147483647", SORT_INT, 1},
                    // Saturation at the 64-bit limits, and no overflow in the difference.
                    CompareCase{"99999999999999999999", "9223372036854775807", SORT_INT, 0},
                    CompareCase{"-9223372036854775808", "9223372036854775807", SORT_INT, -1},
                    CompareCase{"-99999999999999999999", "1", SORT_INT, -1}));

// A percent key is the number read as a float, multiplied by 100 and truncated toward zero:
// "12.50%" and "12.5%" both give 1250, and "-0.004%" gives 0. Texts without a number, and nan,
// give 0 too. Two shares that print differently can therefore tie, and a sort has to cope with
// that.
INSTANTIATE_TEST_SUITE_P(
    Percent, CompareTexts,
    testing::Values(
        CompareCase{"12.50%", "12.5%", SORT_PERCENT, 0},
        // Both truncate to 0 hundredths.
        CompareCase{"0.004%", "0.001%", SORT_PERCENT, 0},
        // The float nearest to 0.29 is 0.28999999...: 28 hundredths, like 0.28.
        CompareCase{"0.29%", "0.28%", SORT_PERCENT, 0},
        CompareCase{"0.30%", "0.29%", SORT_PERCENT, 1},
        CompareCase{"99.99%", "100.00%", SORT_PERCENT, -1},
        CompareCase{"-1.50%", "1.50%", SORT_PERCENT, -1},
        CompareCase{"-0.004%", "0.00%", SORT_PERCENT, 0},
        CompareCase{"abc%", "0.00%", SORT_PERCENT, 0}, CompareCase{"", "0%", SORT_PERCENT, 0},
        CompareCase{"  +2.5%", "2.5%", SORT_PERCENT, 0},
        CompareCase{"0x10%", "16%", SORT_PERCENT, 0}, CompareCase{"nan%", "0%", SORT_PERCENT, 0},
        // Clamped to the 32-bit range: equal at the top, no overflow in between.
        CompareCase{"1e30%", "1e31%", SORT_PERCENT, 0}, CompareCase{"inf%", "1%", SORT_PERCENT, 1},
        CompareCase{"-1e30%", "1e30%", SORT_PERCENT, -1},
        // Beyond the float range: infinity, clamped to the top, or 0; hexadecimal numbers too.
        CompareCase{"1e39%", "1e30%", SORT_PERCENT, 0},
        CompareCase{"-1e39%", "-1e30%", SORT_PERCENT, 0},
        CompareCase{"1e-60%", "0%", SORT_PERCENT, 0},
        CompareCase{"0x1p200%", "1e30%", SORT_PERCENT, 0},
        CompareCase{"0x1.8p1%", "3%", SORT_PERCENT, 0}, CompareCase{"0x%", "0%", SORT_PERCENT, 0}));

// Shares as the tables write them are read by a shortcut; it must give the key that the general
// conversion gives the same number written with one more decimal.
TEST(CompareTexts, PlainSharesReadAsTheGeneralConversionReadsThem) {
    // The first 200000 rounds cover each share from 0.00% to 1999.99% in turn; the other 100000
    // draw n below 1000000000, up to 9999999.99%.
    std::mt19937 random(20261219);
    for (std::uint32_t i = 0; i < 300000; ++i) {
        const std::uint32_t n = i < 200000 ? i : static_cast<std::uint32_t>(random() % 1000000000);
        char szPlain[32];
        char szLonger[32];
        // For n = 1234 the two texts are "12.34%" and "12.340%". Only the first has the two
        // decimals of the plain form, so the comparison sets one way of reading against the other.
        std::snprintf(szPlain, sizeof szPlain, "%u.%02u%%", n / 100, n % 100);
        std::snprintf(szLonger, sizeof szLonger, "%u.%02u0%%", n / 100, n % 100);
        ASSERT_EQ(CListCtrlEx::Compare(szPlain, szLonger, SORT_PERCENT), 0) << szPlain;
    }
}

// Without a sort type any two texts compare equal, even "1" and "2".
INSTANTIATE_TEST_SUITE_P(Unregistered, CompareTexts,
                         testing::Values(CompareCase{"a", "b", 0, 0}, CompareCase{"1", "2", 0, 0}));

// The three sorts run on one list, each from the order the last one left. As integers the rows go
// 2, 3, 10; as text "10" comes first, because '1' is below '2'.
TEST(SortTextItems, IntAndTextColumnsOrderDifferently) {
    CListCtrlEx list = MakeList({SORT_INT, SORT_TEXT}, {{"3", "3"}, {"10", "10"}, {"2", "2"}});
    EXPECT_TRUE(list.SortTextItems(0, true));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"2", "3", "10"}));
    EXPECT_TRUE(list.SortTextItems(1, true));
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"10", "2", "3"}));
    EXPECT_TRUE(list.SortTextItems(0, false));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"10", "3", "2"}));
}

TEST(SortTextItems, FollowsTheQuicksortNotAStableSort) {
    // Pivot "3" (row 1); rows 0 and 3 are exchanged, then 2..3 is already in order: the later
    // of the two "3" rows ends up first.
    CListCtrlEx list =
        MakeList({SORT_TEXT, SORT_INT}, {{"a", "1"}, {"b", "3"}, {"c", "2"}, {"d", "3"}});
    // A stable sort would give b, d, c, a here, keeping the two "3" rows in their first order. The
    // list must match the quicksort's own placement of ties, so replacing the algorithm with a
    // stable one breaks this test.
    EXPECT_TRUE(list.SortTextItems(1, false));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"3", "3", "2", "1"}));
}

// When two cells hold the same text the rows stay put in both directions. The first column and the
// row data show this, since the sorted column looks the same either way.
TEST(SortTextItems, IdenticalKeysAreNeverExchanged) {
    CListCtrlEx list = MakeList({SORT_TEXT, SORT_INT}, {{"x", "7"}, {"y", "7"}});
    EXPECT_TRUE(list.SortTextItems(1, true));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(list.SortTextItems(1, false));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(RowData(list), (std::vector<std::intptr_t>{0, 1}));
}

// Both texts read as 1250 hundredths, so neither belongs first, yet the rows change places: the
// quicksort stops at both ends of the pair and exchanges them because the texts differ. Leaving
// out exchanges of equal keys would change the order.
TEST(SortTextItems, KeysThatOnlyCompareEqualAreExchanged) {
    CListCtrlEx list = MakeList({SORT_PERCENT}, {{"12.5%"}, {"12.50%"}});
    EXPECT_TRUE(list.SortTextItems(0, true));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"12.50%", "12.5%"}));
}

TEST(SortTextItems, UnregisteredColumnStillExchangesDifferentTexts) {
    CListCtrlEx list;
    // Registered as column 7, inserted as column 0: column 0 has no sort type.
    EXPECT_EQ(list.InsertColumn(7, "h", LVCFMT_LEFT, SORT_TEXT), 0);
    list.InsertItem("b");
    list.InsertItem("a");
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"a", "b"}));
    // Each comparison gives 0, so the scans stop at once on both rows and the differing texts are
    // exchanged. The order becomes b, a although ascending was asked for. InsertItem had placed
    // "a" before "b" by comparing bytes, without needing a sort type.
    EXPECT_TRUE(list.SortTextItems(0, true));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"b", "a"}));
}

// A sort returns false and leaves the rows alone when there are fewer than two rows to order or
// the column does not exist.
TEST(SortTextItems, RefusesTooFewRowsAndUnknownColumns) {
    CListCtrlEx empty = MakeList({SORT_INT}, {});
    EXPECT_FALSE(empty.SortTextItems(0, true));
    CListCtrlEx one = MakeList({SORT_INT}, {{"5"}});
    EXPECT_FALSE(one.SortTextItems(0, false));
    EXPECT_EQ(ColumnTexts(one, 0), (std::vector<std::string>{"5"}));

    CListCtrlEx four =
        MakeList({SORT_INT, SORT_INT, SORT_INT, SORT_INT}, {{"2", "", "", ""}, {"1", "", "", ""}});
    // With four columns, 4 is the first index past the end and 5 lies further out. The range 1 to
    // 1 holds a single row, so it is refused like a list of one row.
    EXPECT_FALSE(four.SortTextItems(5, true));
    EXPECT_FALSE(four.SortTextItems(4, true));
    EXPECT_FALSE(four.SortTextItems(0, true, 1, 1));
    EXPECT_EQ(ColumnTexts(four, 0), (std::vector<std::string>{"2", "1"}));
    // Column 3 is valid but holds two empty cells, so nothing moves and the result is still true:
    // it says that the sort ran, not that the order changed.
    EXPECT_TRUE(four.SortTextItems(3, true));
}

// Both ends of the range are included: of 5, 4, 3, 2, 1 only positions 1 to 3 are put in order,
// which gives 5, 2, 3, 4, 1.
TEST(SortTextItems, SortsOnlyTheGivenRange) {
    CListCtrlEx list = MakeList({SORT_INT}, {{"5"}, {"4"}, {"3"}, {"2"}, {"1"}});
    EXPECT_TRUE(list.SortTextItems(0, true, 1, 3));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"5", "2", "3", "4", "1"}));
}

TEST(SortTextItems, AttributesTravelWithTheirRow) {
    CListCtrlEx list = MakeList({SORT_INT, SORT_TEXT}, {{"1", "low"}, {"2", "high"}});
    list.SetItemData(0, 100);
    list.SetItemImage(0, 3);
    // The state mixes bits that a sort carries along with the row and bits that it leaves at the
    // position, so that the checks below can tell the two kinds apart.
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED | 0x0300 | 0x00F0, 0xFFFF);
    list.SetItemData(1, 200);
    list.SetItemImage(1, 4);
    list.SetItemState(1, LVIS_CUT, 0xFFFF);

    EXPECT_TRUE(list.SortTextItems(0, false));
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"high", "low"}));
    EXPECT_EQ(list.GetItemData(0), 200);
    EXPECT_EQ(list.GetItemImage(0), 4);
    EXPECT_EQ(list.GetItemData(1), 100);
    EXPECT_EQ(list.GetItemImage(1), 3);
    // Bits 0x00F0 are outside the exchanged mask and stay where they were.
    EXPECT_EQ(list.GetItemState(0, 0xFFFF), LVIS_CUT | 0x00F0u);
    // Position 1 never had the 0x00F0 bits, so the row that arrives there from position 0 shows
    // its selected, focused and 0x0300 bits without them.
    EXPECT_EQ(list.GetItemState(1, 0xFFFF), LVIS_SELECTED | LVIS_FOCUSED | 0x0300u);
}

// Checks what must hold for any input, without a reference order: neighbours are in order, each
// row still has its own cells, and no row is lost or doubled. Up to 199 rows share 20 keys from -5
// to 14.
TEST(SortTextItems, AnyOrderEndsSortedWithRowsKeptWhole) {
    std::mt19937 random(12345);
    for (int nRound = 0; nRound < 50; ++nRound) {
        std::vector<std::vector<std::string>> vecRows;
        const int nRows = static_cast<int>(random() % 200);
        for (int r = 0; r < nRows; ++r) {
            // Few distinct keys, so that runs of equal keys are common.
            vecRows.push_back(
                {std::to_string(static_cast<int>(random() % 20) - 5), "row" + std::to_string(r)});
        }
        const bool bAscending = nRound % 2 == 0;
        CListCtrlEx list = MakeList({SORT_INT, SORT_TEXT}, vecRows);
        // The result is not checked, since a round may draw fewer than two rows and the sort then
        // refuses.
        list.SortTextItems(0, bAscending);
        for (int r = 0; r < list.GetItemCount(); ++r) {
            // The data moved with the row, so it leads back to the cells the row started with. If
            // a sort exchanged cells without the data, or the data without the cells, the two
            // checks below would fail.
            const std::size_t nOriginal = static_cast<std::size_t>(list.GetItemData(r));
            EXPECT_EQ(list.GetItemText(r, 0), vecRows[nOriginal][0]);
            EXPECT_EQ(list.GetItemText(r, 1), vecRows[nOriginal][1]);
            if (r > 0) {
                const int nOrder = CListCtrlEx::Compare(list.GetItemText(r - 1, 0),
                                                        list.GetItemText(r, 0), SORT_INT);
                EXPECT_TRUE(bAscending ? nOrder <= 0 : nOrder >= 0)
                    << "round " << nRound << " row " << r;
            }
        }
        // Sorted, the row data must read 0, 1, 2 and so on. A row that was copied over another
        // would leave a duplicate and a gap.
        std::vector<std::intptr_t> vecData = RowData(list);
        std::sort(vecData.begin(), vecData.end());
        for (int r = 0; r < nRows; ++r) EXPECT_EQ(vecData[static_cast<std::size_t>(r)], r);
    }
}

// A click on a new column sorts descending, and further clicks on the same column reverse the
// direction. Descending comes first here, so the highest counts are on top after one click: 10, 2,
// 1.
TEST(ColumnClick, FirstClickDescendsThenToggles) {
    CListCtrlEx list = MakeList({SORT_TEXT, SORT_INT}, {{"a", "2"}, {"b", "10"}, {"c", "1"}});
    list.OnColumnClick(1);
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"10", "2", "1"}));
    EXPECT_FALSE(list.IsSortAscending());
    list.OnColumnClick(1);
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"1", "2", "10"}));
    EXPECT_TRUE(list.IsSortAscending());
    list.OnColumnClick(1);
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"10", "2", "1"}));
    EXPECT_EQ(list.GetSortColumn(), 1);
    // Another column starts descending again.
    list.OnColumnClick(0);
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(list.GetSortColumn(), 0);
}

// The click state is kept apart from SortTextItems: after such a sort the sort column is still -1,
// meaning none was clicked. The click that follows therefore counts as the first and sorts
// descending; had the sort been remembered, it would have turned to ascending.
TEST(ColumnClick, DoesNotKnowOfSortsFromCode) {
    CListCtrlEx list = MakeList({SORT_TEXT, SORT_INT}, {{"a", "2"}, {"b", "10"}, {"c", "1"}});
    EXPECT_TRUE(list.SortTextItems(1, false));
    EXPECT_EQ(list.GetSortColumn(), -1);
    list.OnColumnClick(1);
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"10", "2", "1"}));
}

// InsertItem returns the position it chose, and callers need it to fill the other cells of that
// row. With a, a, b, c in the list, the text starting with byte 0xC3 goes to 4, since bytes
// compare as unsigned.
TEST(InsertItem, KeepsFirstCellsInUnsignedByteOrder) {
    CListCtrlEx list;
    list.InsertColumn(0, "h", LVCFMT_LEFT, SORT_TEXT);
    list.InsertColumn(1, "n", LVCFMT_RIGHT, SORT_INT);
    EXPECT_EQ(list.InsertItem("b"), 0);
    EXPECT_EQ(list.InsertItem("a"), 0);
    EXPECT_EQ(list.InsertItem("c"), 2);
    // An equal first cell goes after the existing one.
    const int nSecondA = list.InsertItem("a");
    EXPECT_EQ(nSecondA, 1);
    // Marks the later of the two "a" rows, which look alike in the first column.
    list.SetItemText(nSecondA, 1, "second");
    EXPECT_EQ(list.InsertItem("\xC3\xA9"), 4);
    EXPECT_EQ(list.InsertItem("10.0.0.9"), 0);
    EXPECT_EQ(list.InsertItem("10.0.0.10"), 0);
    EXPECT_EQ(ColumnTexts(list, 0),
              (std::vector<std::string>{"10.0.0.10", "10.0.0.9", "a", "a", "b", "c", "\xC3\xA9"}));
    // The two addresses went in at the top, so the marked row moved from 1 to 1 + 2 = 3. Its twin
    // at 2 still has an empty second cell.
    EXPECT_EQ(list.GetItemText(3, 1), "second");
    EXPECT_EQ(list.GetItemText(2, 1), "");
}

TEST(InsertColumn, RecordsAttributesAndKeepsTheFirstSortType) {
    CListCtrlEx list;
    EXPECT_EQ(list.InsertColumn(0, "n", LVCFMT_RIGHT, SORT_INT, 72), 0);
    // An index past the end appends: with one column present, 5 becomes position 1, and that is
    // what the call returns. A width that is not given is recorded as -1.
    EXPECT_EQ(list.InsertColumn(5, "t", LVCFMT_LEFT, SORT_TEXT), 1);
    ASSERT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetColumn(0).strHeading, "n");
    EXPECT_EQ(list.GetColumn(0).nFormat, LVCFMT_RIGHT);
    EXPECT_EQ(list.GetColumn(0).nWidth, 72);
    EXPECT_EQ(list.GetColumn(1).nWidth, -1);
    // Column 0 is inserted again: the new column is 0 now, but the index keeps SORT_INT.
    EXPECT_EQ(list.InsertColumn(0, "again", LVCFMT_LEFT, SORT_TEXT), 0);
    EXPECT_EQ(list.GetColumn(0).strHeading, "again");
    list.InsertItem("10");
    list.InsertItem("9");
    // InsertItem orders by bytes whatever the sort type, so "10" stands before "9". The ascending
    // sort below turns them round, which shows that SORT_INT is still in force; as text they would
    // stay.
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"10", "9"}));
    EXPECT_TRUE(list.SortTextItems(0, true));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"9", "10"}));
}

// An index outside the list, also a negative one, reads as an empty text, and a write there
// returns false and changes nothing. Callers can thus ask for a cell without checking the bounds
// first.
TEST(Cells, OutsideTheListReadEmptyAndRefuseWrites) {
    CListCtrlEx list = MakeList({SORT_TEXT}, {{"a"}});
    EXPECT_EQ(list.GetItemText(1, 0), "");
    EXPECT_EQ(list.GetItemText(0, 1), "");
    EXPECT_EQ(list.GetItemText(-1, 0), "");
    EXPECT_FALSE(list.SetItemText(1, 0, "x"));
    EXPECT_FALSE(list.SetItemText(0, 1, "x"));
    EXPECT_FALSE(list.SetItemData(2, 1));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"a"}));
}

TEST(Rows, ReleaseAndReplaceKeepColumnsAndSortState) {
    CListCtrlEx list = MakeList({SORT_TEXT, SORT_INT}, {{"a", "1"}, {"b", "2"}});
    list.OnColumnClick(1);
    // Takes the rows out in their current order, which the click made descending, and leaves the
    // list empty. Columns and sort state belong to the list, not to the rows, so they stay behind
    // and the other list needs columns of its own.
    CRowStore rows = list.ReleaseRows();
    EXPECT_EQ(list.GetItemCount(), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.Cell(0, 0), "b");
    CListCtrlEx other;
    other.InsertColumn(0, "x", LVCFMT_LEFT, SORT_TEXT);
    other.InsertColumn(1, "y", LVCFMT_LEFT, SORT_INT);
    other.ReplaceRows(std::move(rows));
    EXPECT_EQ(ColumnTexts(other, 0), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetSortColumn(), 1);
    EXPECT_FALSE(list.IsSortAscending());
}

// A whole row at once reads what GetItemText reads cell by cell, also past the last column, for a
// cell changed to another length (written anew elsewhere) and for a row that does not exist.
TEST(Rows, RowTextsAreTheItemTexts) {
    CListCtrlEx list =
        MakeList({SORT_TEXT, SORT_INT, SORT_PERCENT},
                 {{"host-a", "12", "1.00%"}, {"b-host", "7", ""}, {"h\tb", "", "99.99%"}});
    list.SetItemText(1, 1, "123456789");
    // Five entries for three columns, filled with a text that no cell has, so that an entry
    // GetRowTexts fails to overwrite shows up. The loop also asks for row -1 and for the row just
    // past the last.
    std::vector<std::string_view> vecTexts(5, "stale");
    for (int r = -1; r <= list.GetItemCount(); ++r) {
        list.GetRowTexts(r, vecTexts);
        for (int c = 0; c < static_cast<int>(vecTexts.size()); ++c)
            EXPECT_EQ(vecTexts[static_cast<std::size_t>(c)], list.GetItemText(r, c))
                << "row " << r << ", column " << c;
    }
    // The loop only shows that the two ways of reading agree. This pins the value itself, after
    // the last round has left the entries empty.
    list.GetRowTexts(1, vecTexts);
    EXPECT_EQ(vecTexts[1], "123456789");
}

// Records each hook with the row count the list has when the hook is called, so that the order
// of "about to" hooks and changes shows.
class RecordingObserver final : public IListObserver {
public:
    explicit RecordingObserver(const CListCtrlEx& list) : m_list(list) {}
    void OnRowsAboutToBeReset() override { Record("begin reset"); }
    void OnRowsReset() override { Record("reset"); }
    void OnRowsAboutToBeSorted() override { Record("begin sort"); }
    // Entry i of vecOldRows is the position that the row now at nFirst + i had before the sort.
    // The order is copied, so a test can look at it after the sort has returned.
    void OnRowsSorted(int nFirst, const std::vector<int>& vecOldRows) override {
        Record("sorted from " + std::to_string(nFirst));
        vecLastOrder = vecOldRows;
    }
    void OnRowsChanged(int nFirst, int nLast) override {
        Record("changed " + std::to_string(nFirst) + "-" + std::to_string(nLast));
    }
    std::vector<std::string> vecEvents;
    std::vector<int> vecLastOrder;

private:
    // Appends the row count at the time of the call: a reset that ends with three rows is recorded
    // as "reset @3".
    void Record(const std::string& strEvent) {
        vecEvents.push_back(strEvent + " @" + std::to_string(m_list.GetItemCount()));
    }
    // Refers to the list under observation, so the list has to outlive the observer; the tests
    // declare the list first.
    const CListCtrlEx& m_list;
};

// Changes come in pairs, one hook before and one after, so that a view can let go of its rows
// while they are still valid. Adding a column counts as a reset of the whole list.
TEST(Observer, HearsEachChangeAnnouncedBeforeItAndNothingWhileRedrawIsOff) {
    CListCtrlEx list;
    RecordingObserver observer(list);
    list.SetObserver(&observer);
    list.InsertColumn(0, "h", LVCFMT_LEFT, SORT_TEXT);
    list.InsertColumn(1, "n", LVCFMT_RIGHT, SORT_INT);
    EXPECT_EQ(observer.vecEvents, (std::vector<std::string>{"begin reset @0", "reset @0",
                                                            "begin reset @0", "reset @0"}));

    observer.vecEvents.clear();
    // While redraw is off, the deletion, the inserts, the cell writes and the sort merge into one
    // reset, which closes when redraw is turned on again. Telling of each step would report rows
    // that are about to move.
    list.SetRedraw(false);
    list.DeleteAllItems();
    for (const char* host : {"c", "a", "b"}) {
        const int nRow = list.InsertItem(host);
        list.SetItemText(nRow, 1, host[0] == 'a' ? "5" : "1");
    }
    list.SortTextItems(1, false);
    list.SetRedraw(true);
    // The reset opens while the list still has its old rows and closes with the new ones.
    EXPECT_EQ(observer.vecEvents, (std::vector<std::string>{"begin reset @0", "reset @3"}));

    observer.vecEvents.clear();
    list.SetItemText(2, 1, "9");
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // A sort that exchanges many rows tells of them once, before and after.
    list.OnColumnClick(1);
    // Replaced rows are a reset: the list still has 3 rows when it begins and 0 when it ends.
    list.ReplaceRows(CRowStore());
    EXPECT_EQ(observer.vecEvents,
              (std::vector<std::string>{"changed 2-2 @3", "changed 0-0 @3", "begin sort @3",
                                        "sorted from 0 @3", "begin reset @3", "reset @0"}));
}

TEST(Observer, LearnsWhereEverySortedRowCameFrom) {
    std::mt19937 random(7);
    std::vector<std::vector<std::string>> vecRows;
    for (int r = 0; r < 500; ++r)
        vecRows.push_back({std::to_string(random() % 50), std::to_string(random() % 1000)});
    // A high of -1 stands for the last row. The third case sorts part of the rows, to check that
    // the order reported starts at low and not at row 0.
    struct Case {
        int nCol;
        bool bAscending;
        int low;
        int high;
    };
    const Case cases[] = {{0, false, 0, -1}, {1, true, 0, -1}, {1, false, 120, 310}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        CListCtrlEx list = MakeList({SORT_TEXT, SORT_INT}, vecRows);
        RecordingObserver observer(list);
        list.SetObserver(&observer);
        ASSERT_TRUE(list.SortTextItems(c.nCol, c.bAscending, c.low, c.high));
        // Works out the last row as the sort does, so that the length can be checked: 120 to 310
        // must report 191 entries.
        const int nHigh = c.high == -1 ? list.GetItemCount() - 1 : c.high;
        ASSERT_EQ(observer.vecLastOrder.size(), static_cast<std::size_t>(nHigh - c.low + 1));
        EXPECT_EQ(observer.vecEvents.back(), "sorted from " + std::to_string(c.low) + " @500");
        // Each row's data is its position before the sort.
        for (int i = 0; i <= nHigh - c.low; ++i) {
            EXPECT_EQ(list.GetItemData(c.low + i),
                      observer.vecLastOrder[static_cast<std::size_t>(i)]);
        }
    }
}

// A stop that arrives once the sort has begun (here as it announces itself) makes it give up:
// no row moves, the observer hears an order that keeps every row where it was, and the sort
// says it did nothing. Two threads share the sort from 32768 rows on.
TEST(SortTextItems, GivesUpAndMovesNoRowOnceAStopIsAsked) {
    // 500 rows stay on one thread and 40000 are enough for two, so both ways of giving up are
    // tried.
    for (const int nRows : {500, 40000}) {
        SCOPED_TRACE(nRows);
        std::vector<std::vector<std::string>> vecRows;
        for (int r = 0; r < nRows; ++r)
            vecRows.push_back({std::to_string((r * 7919) % 1000), std::to_string(r % 13)});
        CListCtrlEx list = MakeList({SORT_TEXT, SORT_INT}, vecRows);
        std::atomic<bool> bStop{false};
        class CStopOnSort final : public IListObserver {
        public:
            explicit CStopOnSort(std::atomic<bool>& bStop) : m_bStop(bStop) {}
            void OnRowsAboutToBeReset() override {}
            void OnRowsReset() override {}
            // The sort announces itself after it has started and before it moves a row, so setting
            // the flag here gives a stop at a known moment without a second thread or any timing.
            void OnRowsAboutToBeSorted() override { m_bStop = true; }
            void OnRowsSorted(int, const std::vector<int>& vecOldRows) override {
                vecOrder = vecOldRows;
            }
            void OnRowsChanged(int, int) override {}
            std::vector<int> vecOrder;

        private:
            std::atomic<bool>& m_bStop;
        } observer(bStop);
        list.SetObserver(&observer);
        // The result is false although the column and the range are valid, so false can also mean
        // that the sort was stopped.
        EXPECT_FALSE(list.SortTextItems(1, false, 0, -1, &bStop));
        std::vector<std::intptr_t> vecUnmoved(static_cast<std::size_t>(nRows));
        std::iota(vecUnmoved.begin(), vecUnmoved.end(), 0);
        EXPECT_EQ(RowData(list), vecUnmoved);
        // The closing hook comes even though nothing moved, because the opening one was already
        // sent and an observer waits for its pair. The order it gets is 0, 1, 2 and so on, which
        // is correct for unmoved rows.
        EXPECT_EQ(std::vector<std::intptr_t>(observer.vecOrder.begin(), observer.vecOrder.end()),
                  vecUnmoved);
        // Without a stop the same sort moves rows.
        bStop = false;
        // The observer has to go first, or it would set the flag again. Row 0 has the lowest key,
        // 0, so a descending sort cannot leave the rows as they were.
        list.SetObserver(nullptr);
        EXPECT_TRUE(list.SortTextItems(1, false, 0, -1, &bStop));
        EXPECT_NE(RowData(list), vecUnmoved);
    }
}

// Cells drawn from a few values each, so that runs of equal keys are common, and texts that
// compare equal without being identical ("07" and "7", "5.5%" and "5.50%").
std::string RandomCell(int nSortType, std::mt19937& random) {
    // Texts longer than the sixteen and eight bytes a sort keeps of them, some sharing those.
    static const std::vector<std::string> kTexts = {"",
                                                    "a",
                                                    "ab",
                                                    "abc",
                                                    "b",
                                                    "B",
                                                    "a\xE4",
                                                    "192.168.0.1",
                                                    "192.168.0.10",
                                                    "192.168.1.1",
                                                    "192.168.10.1",
                                                    "192.168.2.1",
                                                    "abcdefg",
                                                    "abcdefgh",
                                                    "abcdefghX",
                                                    "abcdefghY1",
                                                    "2001:db8::1",
                                                    "abcdefghijklmnop",
                                                    "abcdefghijklmnopq",
                                                    "abcdefghijklmnopr",
                                                    std::string("abcdefghijklmnop\0", 17)};
    // Holds groups of equal keys in different spellings: "7", "07" and " 7"; "0", "" and "x";
    // "123456789" with a leading zero or a trailing letter. The two longest numbers both saturate
    // at the 64-bit maximum and so tie as well.
    static const std::vector<std::string> kInts = {"0",
                                                   "7",
                                                   "07",
                                                   " 7",
                                                   "-3",
                                                   "12",
                                                   "12x",
                                                   "",
                                                   "99999999999999999999",
                                                   "x",
                                                   "123456789",
                                                   "0123456789",
                                                   "123456789x",
                                                   "100000000000000000000"};
    // Several spellings share a key here too: the three forms of 12.34 give 1234, "0.28%" and
    // "0.29%" both give 28, and "", "abc" and "0.00%" give 0.
    static const std::vector<std::string> kPercents = {
        "0.00%", "5.5%", "5.50%", "12.34%", "100.00%",       "-1%",           "abc",
        "1e40%", "",     "0.28%", "0.29%",  "12.340000000%", "12.3400000001%"};
    const std::vector<std::string>& pool =
        nSortType == SORT_TEXT ? kTexts : (nSortType == SORT_INT ? kInts : kPercents);
    return pool[random() % pool.size()];
}

// Sorts the list and a reference table side by side. Ties are exchanged or left by exact rules, so
// the whole order is compared and not merely whether it is sorted. The fourth column has no sort
// type and takes its cells from the texts.
TEST(SortTextItems, FollowsTheTextComparingQuicksortExactly) {
    const std::vector<int> vecTypes = {SORT_TEXT, SORT_INT, SORT_PERCENT, 0};
    std::mt19937 random(20261216);
    for (int nRound = 0; nRound < 300; ++nRound) {
        const int nRows = static_cast<int>(random() % 120);
        std::vector<reference::Row> vecExpected;
        std::vector<std::vector<std::string>> vecCells;
        for (int r = 0; r < nRows; ++r) {
            std::vector<std::string> cells;
            for (const int nType : vecTypes)
                cells.push_back(RandomCell(nType == 0 ? SORT_TEXT : nType, random));
            vecExpected.push_back({cells, r});
            vecCells.push_back(std::move(cells));
        }
        CListCtrlEx list = MakeList(vecTypes, vecCells);
        // Several sorts in a row, each starting from the order the previous one left, some of
        // them over part of the rows only.
        for (int nSort = 0; nSort < 4; ++nSort) {
            const int nCol = static_cast<int>(random() % vecTypes.size());
            const bool bAscending = random() % 2 == 0;
            int low = 0;
            int high = nRows - 1;
            // About one sort in three covers part of the rows. low can be any row and high lies
            // between low and the last row, so with 10 rows and low = 6 high is 6 to 9.
            if (random() % 3 == 0 && nRows > 2) {
                low = static_cast<int>(random() % static_cast<unsigned>(nRows));
                high = low + static_cast<int>(random() % static_cast<unsigned>(nRows - low));
            }
            // The range may hold one row or none. The reference is then left out, and the list is
            // expected to refuse and keep its order.
            if (low < high) {
                reference::SortRange(vecExpected, static_cast<std::size_t>(nCol),
                                     vecTypes[static_cast<std::size_t>(nCol)], bAscending, low,
                                     high);
            }
            list.SortTextItems(nCol, bAscending, low, high);
            std::vector<std::intptr_t> vecExpectedData;
            for (const reference::Row& row : vecExpected) vecExpectedData.push_back(row.nData);
            // Compares starting positions instead of texts, since two rows with the same key in
            // the wrong places would look right by their texts. ASSERT stops at the first
            // difference, because later sorts start from this order.
            ASSERT_EQ(RowData(list), vecExpectedData)
                << "round " << nRound << ", sort " << nSort << " by column " << nCol
                << (bAscending ? " ascending" : " descending") << " over rows " << low << ".."
                << high;
        }
    }
}

// Large tables split their sort over two threads; the order must not change. Few distinct
// values, so that partitions fall both even and lopsided.
TEST(SortTextItems, TwoThreadsFollowTheTextComparingQuicksortExactly) {
    const std::vector<int> vecTypes = {SORT_TEXT, SORT_INT, SORT_PERCENT};
    std::mt19937 random(20261217);
    // Both sizes are above the 32768 rows from which a sort is shared.
    for (const int nRows : {40000, 90000}) {
        std::vector<reference::Row> vecExpected;
        std::vector<std::vector<std::string>> vecCells;
        for (int r = 0; r < nRows; ++r) {
            std::vector<std::string> cells;
            for (const int nType : vecTypes) cells.push_back(RandomCell(nType, random));
            vecExpected.push_back({cells, r});
            vecCells.push_back(std::move(cells));
        }
        CListCtrlEx list = MakeList(vecTypes, vecCells);
        // The sorts follow one another on the same list and the same reference, so the second and
        // third start from data that an earlier sort has already arranged.
        for (const auto& [nCol, bAscending] : {std::pair{1, false}, {0, true}, {2, false}}) {
            reference::SortRange(vecExpected, static_cast<std::size_t>(nCol),
                                 vecTypes[static_cast<std::size_t>(nCol)], bAscending, 0,
                                 nRows - 1);
            list.SortTextItems(nCol, bAscending, 0, -1);
            std::vector<std::intptr_t> vecExpectedData;
            for (const reference::Row& row : vecExpected) vecExpectedData.push_back(row.nData);
            ASSERT_EQ(RowData(list), vecExpectedData)
                << nRows << " rows by column " << nCol
                << (bAscending ? " ascending" : " descending");
        }
    }
}

// A large text column of distinct texts (hosts) is sorted by another sort than the quicksort,
// which must give the quicksort's order; repeated texts must bring the quicksort back, also when
// the only two equal texts sort to the middle, where the check for them is split between threads.
TEST(SortTextItems, DistinctTextsFollowTheTextComparingQuicksortExactly) {
    // kNone keeps the texts distinct, kSome adds 200 copies, and kOneInTheMiddle adds a single
    // copy at the place where the check for equal texts is divided.
    enum class Repeats { kNone, kSome, kOneInTheMiddle };
    std::mt19937 random(20261218);
    for (const Repeats repeats : {Repeats::kNone, Repeats::kSome, Repeats::kOneInTheMiddle}) {
        constexpr int kRows = 40000;
        std::vector<std::string> vecTexts;
        for (int r = 0; r < kRows; ++r) {
            char sz[64];
            // The multiplication wraps at 32 bits and the factor is odd, so different rows give
            // different values of u, spread over the whole range. Texts written from all four
            // bytes of u therefore cannot repeat.
            const unsigned u = static_cast<unsigned>(r) * 2654435761u;
            switch (r % 5) {
                case 4:  // texts that share their first eight bytes
                    std::snprintf(sz, sizeof sz, "10.1.%u.%u", u % 16, u % 251);
                    break;
                case 0:  // texts that share their first sixteen bytes
                    std::snprintf(sz, sizeof sz, "crawler-%08u.example.net", u % 100000000u);
                    break;
                case 1:
                    std::snprintf(sz, sizeof sz, "2001:db8:%x:%x::%x", u >> 20, u >> 8 & 0xfff,
                                  u & 0xff);
                    break;
                default:
                    std::snprintf(sz, sizeof sz, "%u.%u.%u.%u", u >> 24, u >> 16 & 0xff,
                                  u >> 8 & 0xff, u & 0xff);
            }
            vecTexts.emplace_back(sz);
        }
        // unique removes only neighbours, so the texts are sorted first. Repeats do occur: the
        // "10.1." form has at most 16 * 251 = 4016 different texts.
        std::sort(vecTexts.begin(), vecTexts.end());
        vecTexts.erase(std::unique(vecTexts.begin(), vecTexts.end()), vecTexts.end());
        // Texts that differ only after the sixteen bytes the items keep, or in length.
        vecTexts.emplace_back("abcdefghijklmnop\0", 17);
        // The text before this one was given the length 17 and ends in a zero byte; this one stops
        // at 16. They agree in the first sixteen bytes and have to be told apart by their length.
        vecTexts.emplace_back("abcdefghijklmnop");
        vecTexts.emplace_back("abcdefghijklmnopq");
        // Repeated texts, each in rows that the quicksort leaves in an order of its own.
        const std::size_t nDistinct = vecTexts.size();
        // Copies are drawn from the first nDistinct texts, and a text drawn twice ends up in three
        // rows or more.
        for (int i = 0; repeats == Repeats::kSome && i < 200; ++i)
            vecTexts.push_back(vecTexts[random() % nDistinct]);
        if (repeats == Repeats::kOneInTheMiddle) {
            // Of nDistinct + 1 sorted texts, the copies take places n / 2 - 1 and n / 2.
            std::sort(vecTexts.begin(), vecTexts.end());
            // With nDistinct = 7 the text at index 8 / 2 - 1 = 3 is copied. Among the 8 sorted
            // texts the pair then takes places 3 and 4, one on each side of the middle.
            vecTexts.push_back(vecTexts[(nDistinct + 1) / 2 - 1]);
        }
        // The texts are still largely in order at this point; shuffling gives the sorts a mixed
        // order to start from.
        std::shuffle(vecTexts.begin(), vecTexts.end(), random);

        std::vector<reference::Row> vecExpected;
        std::vector<std::vector<std::string>> vecCells;
        for (std::size_t r = 0; r < vecTexts.size(); ++r) {
            vecCells.push_back({vecTexts[r], std::to_string(random() % 3)});
            vecExpected.push_back({vecCells.back(), static_cast<std::intptr_t>(r)});
        }
        CListCtrlEx list = MakeList({SORT_TEXT, SORT_INT}, vecCells);
        const int nLast = static_cast<int>(vecTexts.size()) - 1;
        // Descending starts from the shuffled order, ascending from the descending one, and the
        // last sort leaves the first 5 and the last 7 rows alone. The reference takes the same
        // steps, so both sides enter each sort in the same order.
        for (const auto& [bAscending, low, high] :
             {std::tuple{false, 0, nLast}, {true, 0, nLast}, {false, 5, nLast - 7}}) {
            reference::SortRange(vecExpected, 0, SORT_TEXT, bAscending, low, high);
            list.SortTextItems(0, bAscending, low, high);
            std::vector<std::intptr_t> vecExpectedData;
            for (const reference::Row& row : vecExpected) vecExpectedData.push_back(row.nData);
            ASSERT_EQ(RowData(list), vecExpectedData)
                << "repeats " << static_cast<int>(repeats) << ", "
                << (bAscending ? "ascending" : "descending") << " over rows " << low << ".."
                << high;
        }
    }
}

}  // namespace
}  // namespace quelbrin

namespace quelbrin {
namespace {

// Ranking counts without rows must give the rows' sort exactly: many ties (where a stable sort
// and the quicksort part ways), sizes either side of the two-core split, both directions.
TEST(SortedIntegerOrder, EqualsTheListsSortOfTheSameIntegers) {
    std::mt19937 random(11);
    // Sizes 0 and 1 are those the list refuses to sort; the ranking must then give no entries, or
    // just 0. 70000 is above the size at which the work is shared.
    for (const std::size_t nRows :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5000}, std::size_t{70000}}) {
        std::vector<std::int64_t> values(nRows);
        std::vector<std::vector<std::string>> rows;
        for (std::int64_t& value : values) {
            // With 50 values, 70000 rows have about 1400 ties each, so the order within ties
            // decides whether the two results agree.
            value = static_cast<std::int64_t>(random() % 50);
            rows.push_back({std::to_string(value)});
        }
        for (const bool bAscending : {false, true}) {
            SCOPED_TRACE(testing::Message() << nRows << " rows, ascending " << bAscending);
            // A new list for each direction, because the ranking works from the values in their
            // given order and a list that was already sorted would place ties differently.
            CListCtrlEx list = MakeList({SORT_INT}, rows);
            list.SortTextItems(0, bAscending, 0, -1);
            // Entry k is the index of the value that ranks at place k, which is what RowData reads
            // from the sorted list.
            const std::vector<int> order = SortedIntegerOrder(values, bAscending);
            EXPECT_EQ(std::vector<std::intptr_t>(order.begin(), order.end()), RowData(list));
        }
    }
}

}  // namespace
}  // namespace quelbrin
