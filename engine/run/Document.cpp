#include "engine/run/Document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "engine/input/LogFile.h"
#include "res/Strings.h"

namespace quelbrin {

CView::~CView() {
    if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0);
}

CDocument::CDocument() : m_strTitle(res::kUntitled) {}

CDocument::~CDocument() {
    for (CView* pView : m_vecViews) pView->m_pDocument = nullptr;
}

bool CDocument::OnNewDocument() {
    m_strPathName.clear();
    m_strTitle = res::kUntitled;
    return true;
}

bool CDocument::OnOpenDocument(const std::string& strPath) {
    const std::string strError = CheckFileOpensForReading(strPath);
    if (strError.empty()) return true;
    if (m_pPrompts) m_pPrompts->ShowWarning(strError);
    return false;
}

bool CDocument::CanCloseFrame() {
    return true;
}

void CDocument::SetPathName(const std::string& strPath) {
    m_strPathName = strPath;
    m_strTitle = std::filesystem::path(strPath).filename().string();
}

void CDocument::AddView(CView* pView) {
    if (pView->m_pDocument != nullptr) pView->m_pDocument->RemoveView(pView);
    pView->m_pDocument = this;
    m_vecViews.push_back(pView);
}

void CDocument::RemoveView(CView* pView) {
    std::erase(m_vecViews, pView);
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, int nHint) {
    for (CView* pView : m_vecViews) {
        if (pView != pSender) pView->OnUpdate(pSender, nHint);
    }
}

namespace {

const char* CauseOfOpenError(int nErrno) {
    switch (nErrno) {
        case ENOENT:
            return res::kOpenNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return res::kOpenBadPath;
        case EACCES:
        case EPERM:
        case EISDIR:
            return res::kOpenAccessDenied;
        case ETXTBSY:
            return res::kOpenSharingViolation;
        default:
            return res::kOpenUnknownError;
    }
}

// Why standard input cannot be read, or nullptr. It is checked as the program was given it, never
// opened again by name.
const char* CauseForStandardInput() {
    struct stat st {};
    const int nFlags = ::fcntl(STDIN_FILENO, F_GETFL);
    if (nFlags < 0 || ::fstat(STDIN_FILENO, &st) != 0) return res::kOpenNotFound;  // closed
    if (S_ISDIR(st.st_mode) || (nFlags & O_ACCMODE) == O_WRONLY) return res::kOpenAccessDenied;
    return nullptr;
}

}  // namespace

std::string CheckFileOpensForReading(const std::string& strPath) {
    std::error_code ec;
    std::string strAbsolute = std::filesystem::absolute(strPath, ec).string();
    if (ec) strAbsolute = strPath;

    const char* pszCause = nullptr;
    struct stat st {};
    if (strPath.empty()) {
        pszCause = res::kOpenBadPath;
    } else if (strPath == kStandardInputPath) {
        pszCause = CauseForStandardInput();
    } else if (::stat(strPath.c_str(), &st) != 0) {
        pszCause = CauseOfOpenError(errno);
    } else if (S_ISDIR(st.st_mode)) {
        // A directory opens for reading on this platform but holds no text to read.
        pszCause = res::kOpenAccessDenied;
    } else if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) {
        // A pipe is not opened here: a writer could see its only reader go away.
        const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            pszCause = CauseOfOpenError(errno);
        } else {
            ::close(fd);
        }
    }
    if (pszCause == nullptr) return {};

    std::string strCause = pszCause;
    const std::size_t at = strCause.find("%1");
    strCause.replace(at, 2, strAbsolute);
    return std::string(res::kOpenFailed) + "\n" + strCause;
}

}  // namespace quelbrin
