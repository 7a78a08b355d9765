#include "app/LogAnalyzerApp.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <filesystem>

#include "app/AboutDlg.h"
#include "app/FileDrop.h"
#include "app/MainFrame.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "res/WindowStrings.h"
#include "ui/LogAnalyzerView.h"
#include "ui/QtPrompts.h"
#include "ui/Text.h"

// The icons are compiled into a static library: register them before the first window.
static void InitResources() {
    Q_INIT_RESOURCE(quelbrin);
}

namespace quelbrin {

namespace {

constexpr const char* kRecentFileSection = "Recent File List";

// The settings of the program: the registry key Software\Quelbrin\Quelbrin on Windows, the
// user's configuration folder elsewhere.
QSettings ProfileSettings() {
    return QSettings(QString::fromUtf8(res::kAppName), QString::fromUtf8(res::kAppName));
}

}  // namespace

CLogAnalyzerApp::CLogAnalyzerApp() : m_recentFiles(res::kMaxRecentFiles) {
    InitResources();
}

CLogAnalyzerApp::~CLogAnalyzerApp() = default;

bool CLogAnalyzerApp::InitInstance(const std::vector<std::string>& vecLogs) {
    LoadStdProfileSettings();

    m_pDocument = CLogAnalyzerDoc::Create();
    m_pMainWnd = std::make_unique<CMainFrame>();
    if (!m_pMainWnd->PreCreateWindow() || m_pMainWnd->OnCreate() == -1) return false;
    m_pView = new CLogAnalyzerView(m_pMainWnd.get());
    m_pMainWnd->SetView(m_pView);
    // The view exists before any run starts, so a run from the command line reports to it.
    m_pDocument->AddView(m_pView);
    if (!m_pPrompts) m_pPrompts = std::make_shared<CQtPrompts>(m_pMainWnd.get());
    m_pDocument->SetPrompts(m_pPrompts);

    m_pMainWnd->SetCommandHandler(res::ID_FILE_NEW, [this] { OnFileNew(); });
    m_pMainWnd->SetCommandHandler(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
    m_pMainWnd->SetCommandHandler(res::ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    m_pMainWnd->SetCommandHandler(res::ID_APP_ABOUT, [this] { OnAppAbout(); });
    // Files dropped onto the window open as the command line opens them: one as File Open
    // would, several together in the drop's order.
    AcceptFileDrops(m_pMainWnd.get(), [this](const QStringList& files) {
        std::vector<std::string> vecPaths;
        for (const QString& strFile : files)
            vecPaths.push_back(QFile::encodeName(strFile).toStdString());
        OpenDocumentFiles(vecPaths);
    });
    UpdateRecentFileMenu();

    if (vecLogs.empty()) {
        OnFileNew();
    } else if (!OpenDocumentFiles(vecLogs)) {
        return false;
    }
    m_pMainWnd->show();
    return true;
}

void CLogAnalyzerApp::ExitInstance() {
    SaveStdProfileSettings();
}

void CLogAnalyzerApp::SetPrompts(std::shared_ptr<IDocumentPrompts> pPrompts) {
    m_pPrompts = std::move(pPrompts);
    if (m_pDocument) m_pDocument->SetPrompts(m_pPrompts);
}

bool CLogAnalyzerApp::OpenDocumentFile(const std::string& strFile) {
    // The open document itself, also through a symbolic link: only bring the window up. A
    // document of several logs is not this one file: the file alone is analysed.
    if (!m_pDocument->GetPathName().empty() && m_pDocument->GetLogPaths().size() == 1) {
        std::error_code ec;
        if (std::filesystem::equivalent(strFile, m_pDocument->GetPathName(), ec)) {
            m_pMainWnd->activateWindow();
            m_pMainWnd->raise();
            return true;
        }
    }
    if (!m_pDocument->OnOpenDocument(strFile)) return false;

    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(strFile, ec);
    m_recentFiles.Add(ec ? strFile : absolute.lexically_normal().string());
    SaveStdProfileSettings();
    UpdateRecentFileMenu();
    m_pView->OnInitialUpdate();
    return true;
}

bool CLogAnalyzerApp::OpenDocumentFiles(const std::vector<std::string>& vecPaths) {
    if (vecPaths.size() == 1) return OpenDocumentFile(vecPaths.front());
    if (!m_pDocument->OnOpenDocuments(vecPaths)) return false;
    m_pView->OnInitialUpdate();
    return true;
}

void CLogAnalyzerApp::OnFileNew() {
    if (!m_pDocument->OnNewDocument()) return;
    m_pView->OnInitialUpdate();
}

std::unique_ptr<QFileDialog> CLogAnalyzerApp::CreateFileOpenDialog(QWidget* pParent) {
    auto pDialog = std::make_unique<QFileDialog>(pParent, QString::fromUtf8(res::kOpenDialogTitle));
    pDialog->setAcceptMode(QFileDialog::AcceptOpen);
    pDialog->setFileMode(QFileDialog::ExistingFile);
    // Each filter shows its text alone and matches the pattern after it, which is the text's own
    // except that all files are "*" where a name needs no dot (access_log).
    pDialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const char* pszFilter : res::kLogFileFilters) {
        const QString strText = QString::fromUtf8(pszFilter);
        QString strPattern = strText.section(QLatin1Char('('), -1).chopped(1);
#ifndef Q_OS_WIN
        if (strPattern == QStringLiteral("*.*")) strPattern = QStringLiteral("*");
#endif
        filters << strText + QLatin1Char('(') + strPattern + QLatin1Char(')');
    }
    pDialog->setNameFilters(filters);
    pDialog->selectNameFilter(filters.front());
    return pDialog;
}

void CLogAnalyzerApp::OnFileOpen() {
    const std::unique_ptr<QFileDialog> pDialog = CreateFileOpenDialog(m_pMainWnd.get());
    if (pDialog->exec() != QDialog::Accepted || pDialog->selectedFiles().isEmpty()) return;
    OpenDocumentFile(ToFileName(pDialog->selectedFiles().front()));
}

void CLogAnalyzerApp::OnOpenRecentFile(int nIndex) {
    if (nIndex < 0 || nIndex >= m_recentFiles.GetSize()) return;
    // A run in progress refuses any file for now, which says nothing about the file.
    const bool bRunning = m_pDocument->IsAnalysisRunning();
    if (OpenDocumentFile(m_recentFiles[nIndex]) || bRunning) return;
    // The file itself failed to open: the entry goes.
    m_recentFiles.Remove(nIndex);
    SaveStdProfileSettings();
    UpdateRecentFileMenu();
}

void CLogAnalyzerApp::OnFilePrintSetup() {
    if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>();
    QPrintDialog dialog(m_pPrinter.get(), m_pMainWnd.get());
    dialog.exec();
}

void CLogAnalyzerApp::OnAppAbout() {
    CAboutDlg dialog(m_pMainWnd.get());
    dialog.exec();
}

void CLogAnalyzerApp::LoadStdProfileSettings() {
    QSettings settings = ProfileSettings();
    settings.beginGroup(QString::fromUtf8(kRecentFileSection));
    m_recentFiles.Clear();
    // File1 is the newest: add from the oldest up.
    for (int i = m_recentFiles.GetMaxSize(); i >= 1; --i) {
        const QVariant value = settings.value(QStringLiteral("File%1").arg(i));
        const std::string strPath = value.typeId() == QMetaType::QByteArray
                                        ? value.toByteArray().toStdString()
                                        : ToFileName(value.toString());
        if (!strPath.empty()) m_recentFiles.Add(strPath);
    }
    m_vecSavedRecentFiles = m_recentFiles.GetNames();
}

void CLogAnalyzerApp::SaveStdProfileSettings() {
    if (m_recentFiles.GetNames() == m_vecSavedRecentFiles) return;
    QSettings settings = ProfileSettings();
    settings.remove(QString::fromUtf8(kRecentFileSection));
    settings.beginGroup(QString::fromUtf8(kRecentFileSection));
    for (int i = 0; i < m_recentFiles.GetSize(); ++i) {
        // Saved as text where the text gives the bytes back, so that the settings stay
        // readable; as the bytes themselves where it does not.
        const std::string& strPath = m_recentFiles[i];
        const QString strText = FromFileName(strPath);
        const QVariant value = ToFileName(strText) == strPath
                                   ? QVariant(strText)
                                   : QVariant(QByteArray::fromStdString(strPath));
        settings.setValue(QStringLiteral("File%1").arg(i + 1), value);
    }
    // A write that failed (a full disk, a folder we may not write) is tried again at the next
    // change or at exit.
    settings.sync();
    if (settings.status() == QSettings::NoError) m_vecSavedRecentFiles = m_recentFiles.GetNames();
}

void CLogAnalyzerApp::UpdateRecentFileMenu() {
    if (!m_pMainWnd) return;
    std::vector<std::string> vecLabels;
    const std::string strCurrentDir = ToFileName(QDir::currentPath());
    for (int i = 0; i < m_recentFiles.GetSize(); ++i) {
        vecLabels.push_back(
            m_recentFiles.GetMenuLabel(i, strCurrentDir, res::kRecentFileLabelWidth));
    }
    m_pMainWnd->SetRecentFiles(vecLabels, [this](int nIndex) { OnOpenRecentFile(nIndex); });
}

}  // namespace quelbrin
