// Recent-file labels of the File menu.
#include <gtest/gtest.h>

#include "command/RecentFileList.h"

namespace quelbrin {
namespace {

// Pins down how recent paths are shortened, stored and labelled. Paths are table-driven through
// AbbreviatePath; the list tests fill a list of capacity five, then read it by index or as menu
// labels, index 0 being the file added last.
TEST(RecentFileListWindowTest, AbbreviatesLongPathsKeepingTheNearestDirectories) {
    struct Case {
        const char* pszPath;
        const char* pszExpected;
    };
    // The limit counts characters, not bytes: the last result has 29 characters but 53 UTF-8
    // bytes. Keeping "/logs" gives 29 characters with "dec" but 31 with "decem", so it is dropped
    // there. A file name over the limit stays whole, without "/.../".
    const Case cases[] = {
        {"/var/log/access.log", "/var/log/access.log"},
        {"/home/someone/logs/2026/december/access.log", "/.../2026/december/access.log"},
        {"/home/someone/logs/2026/dec/access.log", "/.../logs/2026/dec/access.log"},
        {"/home/someone/logs/2026/decem/access.log", "/.../2026/decem/access.log"},
        {"/a/very-long-directory-name/access.log", "/.../access.log"},
        {"/srv/a-file-name-longer-than-thirty-chars.log",
         "a-file-name-longer-than-thirty-chars.log"},
        {"/srv/日志/二〇二六年十二月/服务器甲/access.log",
         "/.../二〇二六年十二月/服务器甲/access.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbbreviatePath(c.pszPath, 30), c.pszExpected) << c.pszPath;
}

TEST(RecentFileListWindowTest, KeepsFiveNewestFirstWithoutDuplicates) {
    CRecentFileList list(5);
    for (int i = 1; i <= 6; ++i) list.Add("/logs/" + std::to_string(i) + ".log");
    // The sixth add pushed out 1; adding 4 again moves it to the front, giving 4, 6, 5, 3, 2.
    list.Add("/logs/4.log");
    ASSERT_EQ(list.GetSize(), 5);
    const char* expected[] = {"/logs/4.log", "/logs/6.log", "/logs/5.log", "/logs/3.log",
                              "/logs/2.log"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], expected[i]);
    list.Remove(1);
    EXPECT_EQ(list[1], "/logs/5.log");
}

TEST(RecentFileListWindowTest, MenuLabelsAreNumberedWithAmpersandsDoubled) {
    CRecentFileList list(5);
    list.Add("/srv/logs/a&b.log");
    list.Add("/home/me/here.log");
    EXPECT_EQ(list.GetMenuLabel(0, "/home/me", 30), "&1 here.log");
    // A single ampersand would mark a menu shortcut, as in "&2", so the path's own is doubled.
    EXPECT_EQ(list.GetMenuLabel(1, "/home/me", 30), "&2 /srv/logs/a&&b.log");
    EXPECT_EQ(list.GetMenuLabel(0, "/elsewhere", 30), "&1 /home/me/here.log");
}

}  // namespace
}  // namespace quelbrin
