/*
 * Links documents with their views and checks whether a path can be read. The link runs both ways,
 * the document's list and the view's back pointer, and each destructor undoes its side, so either
 * object may go first. Opening a document runs the file check and reports a failure through the
 * prompts, if there are any.
 */
#include "engine/run/Document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "engine/input/LogFile.h"

namespace quelbrin {

CView::~CView() {
    if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0);
}

CDocument::CDocument() = default;

CDocument::~CDocument() {
    // A view that outlives the document must not call RemoveView on it from its own destructor.
    for (CView* pView : m_vecViews) pView->m_pDocument = nullptr;
}

bool CDocument::OnNewDocument() {
    m_strPathName.clear();
    m_strTitle.clear();
    return true;
}

bool CDocument::OnOpenDocument(const std::string& strPath) {
    const OpenCheck check = CheckFileOpensForReading(strPath);
    // Success leaves path and title as they were; SetPathName sets them.
    if (check) return true;
    if (m_pPrompts) m_pPrompts->ShowOpenFailure(check);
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
    // A view has at most one document. Adding it again to the same one moves it to the end of the
    // list, with no duplicate.
    if (pView->m_pDocument != nullptr) pView->m_pDocument->RemoveView(pView);
    pView->m_pDocument = this;
    m_vecViews.push_back(pView);
}

void CDocument::RemoveView(CView* pView) {
    std::erase(m_vecViews, pView);
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, int nHint) {
    // OnUpdate must not add or remove views of this document, since that would invalidate the
    // loop's iterators.
    for (CView* pView : m_vecViews) {
        if (pView != pSender) pView->OnUpdate(pSender, nHint);
    }
}

namespace {

OpenFailure CauseOfOpenError(int nErrno) {
    switch (nErrno) {
        case ENOENT:
            return OpenFailure::kNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return OpenFailure::kBadPath;
        case EACCES:
        case EPERM:
        case EISDIR:
            return OpenFailure::kAccessDenied;
        case ETXTBSY:
            return OpenFailure::kSharingViolation;
        default:
            return OpenFailure::kUnknown;
    }
}

// Why standard input cannot be read, or kNone. It is checked as the program was given it, never
// opened again by name.
OpenFailure CauseForStandardInput() {
    struct stat st {};
    const int nFlags = ::fcntl(STDIN_FILENO, F_GETFL);
    if (nFlags < 0 || ::fstat(STDIN_FILENO, &st) != 0) return OpenFailure::kNotFound;  // closed
    // The access mode is a field to be masked, not a set of flags: O_RDONLY is 0 on Linux and
    // cannot be tested as a bit.
    if (S_ISDIR(st.st_mode) || (nFlags & O_ACCMODE) == O_WRONLY) return OpenFailure::kAccessDenied;
    return OpenFailure::kNone;
}

}  // namespace

OpenCheck CheckFileOpensForReading(const std::string& strPath) {
    std::error_code ec;
    // The error_code overload reports a failure without throwing, and the path as given then
    // stands in. The checks below use strPath itself; the absolute form is only returned.
    std::string strAbsolute = std::filesystem::absolute(strPath, ec).string();
    if (ec) strAbsolute = strPath;

    OpenFailure cause = OpenFailure::kNone;
    struct stat st {};
    // The order matters: standard input's path is recognised before stat could look it up as a
    // file name.
    if (strPath.empty()) {
        cause = OpenFailure::kBadPath;
    } else if (strPath == kStandardInputPath) {
        cause = CauseForStandardInput();
    } else if (::stat(strPath.c_str(), &st) != 0) {
        cause = CauseOfOpenError(errno);
    } else if (S_ISDIR(st.st_mode)) {
        // A directory opens for reading on this platform but holds no text to read.
        cause = OpenFailure::kAccessDenied;
    } else if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) {
        // A pipe is not opened here: a writer could see its only reader go away.
        const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        // The open is only a trial, so a descriptor it yields is closed at once.
        if (fd < 0) {
            cause = CauseOfOpenError(errno);
        } else {
            ::close(fd);
        }
    }
    return {cause, std::move(strAbsolute)};
}

}  // namespace quelbrin
