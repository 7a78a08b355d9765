/*
 * Checks a row of text cells held as one sequence: the tests set, insert, cut off and compare
 * cells, and Texts copies the whole row out so that a change to a neighbouring cell shows too.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "report/RowCells.h"

namespace quelbrin {
namespace {

std::vector<std::string> Texts(const CRowCells& cells) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < cells.size(); ++i) texts.emplace_back(cells[i]);
    return texts;
}

using TextList = std::vector<std::string>;

TEST(RowCells, SetGrowsAndShrinksOneCellOnly) {
    CRowCells cells{"host", "", "12"};
    cells.Set(1, "a longer text than before");
    EXPECT_EQ(Texts(cells), (TextList{"host", "a longer text than before", "12"}));
    cells.Set(1, "x");
    cells.Set(2, "");
    // The length of 3 keeps the NUL inside the text; a plain literal would end at "n".
    cells.Set(0, std::string_view("n\0m", 3));
    EXPECT_EQ(Texts(cells), (TextList{std::string("n\0m", 3), "x", ""}));
}

TEST(RowCells, InsertAndResizeKeepTheOtherCells) {
    CRowCells cells{"a", "b"};
    cells.InsertEmpty(0);
    cells.InsertEmpty(2);
    cells.InsertEmpty(4);
    EXPECT_EQ(Texts(cells), (TextList{"", "a", "", "b", ""}));
    cells.Resize(2);
    EXPECT_EQ(Texts(cells), (TextList{"", "a"}));
    cells.Resize(3);
    EXPECT_EQ(Texts(cells), (TextList{"", "a", ""}));
    cells.Resize(0);
    EXPECT_EQ(cells.size(), 0u);
}

TEST(RowCells, EqualWhenTheTextsAre) {
    EXPECT_EQ((CRowCells{"a", "b"}), CRowCells(std::vector<std::string>{"a", "b"}));
    // Joined, both rows read "ab", so equality has to respect where each cell ends.
    EXPECT_FALSE((CRowCells{"a", "b"}) == (CRowCells{"ab", ""}));
    EXPECT_FALSE((CRowCells{"a"}) == (CRowCells{"a", ""}));
}

}  // namespace
}  // namespace quelbrin
