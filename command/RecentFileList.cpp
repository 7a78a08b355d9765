/*
 * Keeps recently used paths, newest first and without repeats, and turns them into short numbered
 * menu labels. A label drops the current directory, is shortened by AbbreviatePath and is escaped
 * last, so the limit applies to the text as shown.
 */
#include "command/RecentFileList.h"

#include <algorithm>
#include <filesystem>

namespace quelbrin {

namespace {

// Characters, not bytes: the paths are UTF-8.
int CharCount(std::string_view text) {
    // Skips UTF-8 continuation bytes (10xxxxxx): "é" is two bytes but counts once.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

}  // namespace

void CRecentFileList::Add(const std::string& strPath) {
    // Erasing first moves a known path to the front instead of listing it twice.
    std::erase(m_vecNames, strPath);
    m_vecNames.insert(m_vecNames.begin(), strPath);
    if (GetSize() > m_nMaxSize) m_vecNames.resize(static_cast<std::size_t>(m_nMaxSize));
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex < 0 || nIndex >= GetSize()) return;
    m_vecNames.erase(m_vecNames.begin() + nIndex);
}

std::string CRecentFileList::GetMenuLabel(int nIndex, const std::string& strCurrentDir,
                                          int nMaxChars) const {
    const std::filesystem::path path((*this)[nIndex]);
    std::string strShown = path.string();
    // Compares text, not the disk: "/var/log/" does not equal the parent "/var/log".
    if (!strCurrentDir.empty() && path.parent_path() == std::filesystem::path(strCurrentDir)) {
        strShown = path.filename().string();
    }
    strShown = AbbreviatePath(strShown, nMaxChars);

    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "&" + std::string.
    std::string strLabel = "&";
    strLabel += std::to_string(nIndex + 1);
    strLabel += ' ';
    // A single '&' would mark a shortcut key; doubled, it shows as itself.
    for (char c : strShown) {
        if (c == '&') strLabel += '&';
        strLabel += c;
    }
    return strLabel;
}

// "/var/log/apache2/access.log" (27 characters) with a limit of 24 becomes
// "/.../apache2/access.log" (23); with 20, "/.../access.log"; with 12, "access.log".
std::string AbbreviatePath(std::string_view path, int nMaxChars) {
    if (CharCount(path) <= nMaxChars) return std::string(path);

    // The root ("/" or "C:\"), the file name after the last separator, directories between.
    std::size_t nRootEnd = 0;
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) nRootEnd = 3;
    while (nRootEnd < path.size() && IsSeparator(path[nRootEnd])) ++nRootEnd;
    std::size_t nNameStart = path.size();
    while (nNameStart > nRootEnd && !IsSeparator(path[nNameStart - 1])) --nNameStart;
    const std::string_view root = path.substr(0, nRootEnd);
    const std::string_view name = path.substr(nNameStart);
    // Reuses the path's own separator; '/' serves a bare name, which has none.
    const char cSep = nNameStart > 0 ? path[nNameStart - 1] : '/';

    // Drop whole directories after the root until the rest fits behind "...".
    std::size_t nKeep = nRootEnd;
    while (nKeep < nNameStart) {
        std::string strCandidate = std::string(root) + "..." + cSep;
        strCandidate += path.substr(nKeep);
        if (nKeep > nRootEnd && CharCount(strCandidate) <= nMaxChars) return strCandidate;
        // Skip the next directory and its separator.
        while (nKeep < nNameStart && !IsSeparator(path[nKeep])) ++nKeep;
        while (nKeep < nNameStart && IsSeparator(path[nKeep])) ++nKeep;
    }
    std::string strShortest = std::string(root) + "..." + cSep + std::string(name);
    if (CharCount(strShortest) <= nMaxChars) return strShortest;
    // The name is never cut, so the result may exceed nMaxChars.
    return std::string(name);
}

}  // namespace quelbrin
