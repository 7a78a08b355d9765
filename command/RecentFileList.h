#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelbrin {

// The list of recently opened files, newest first, at most GetMaxSize() entries. Toolkit-free:
// the application loads and saves it through the platform's settings.
class CRecentFileList {
public:
    explicit CRecentFileList(int nMaxSize) : m_nMaxSize(nMaxSize) {}

    // Puts `strPath` (an absolute path) at the top, removing an older entry for the same path.
    void Add(const std::string& strPath);
    void Remove(int nIndex);
    void Clear() { m_vecNames.clear(); }

    int GetSize() const { return static_cast<int>(m_vecNames.size()); }
    const std::vector<std::string>& GetNames() const { return m_vecNames; }
    int GetMaxSize() const { return m_nMaxSize; }
    const std::string& operator[](int nIndex) const {
        return m_vecNames[static_cast<std::size_t>(nIndex)];
    }

    // The menu label of entry nIndex: "&N " then the path (the file name alone for a file in
    // `strCurrentDir`) shortened to nMaxChars characters, with every "&" doubled.
    std::string GetMenuLabel(int nIndex, const std::string& strCurrentDir, int nMaxChars) const;

private:
    int m_nMaxSize;
    std::vector<std::string> m_vecNames;
};

// Shortens a path to at most nMaxChars characters by putting "..." in place of the directories
// nearest the root; a name that does not fit even so is shown alone, whole.
std::string AbbreviatePath(std::string_view path, int nMaxChars);

}  // namespace quelbrin
