#include "app/LogAnalyzerApp.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <filesystem>

#include "app/AboutDlg.h"
#include "app/FileDrop.h"
#include "app/MainFrame.h"
#include "app/RunWithProgress.h"
#include "command/CommandLine.h"
#include "command/StoreCommand.h"
#include "engine/input/LogFile.h"
#include "engine/run/AnalysisView.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "report/FormSnapshot.h"
#include "report/HtmlReport.h"
#include "report/PanelTables.h"
#include "report/ReportTexts.h"
#include "res/DetailsStrings.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "res/WindowStrings.h"
#include "ui/DetailsWindow.h"
#include "ui/LogAnalyzerView.h"
#include "ui/PanelTexts.h"
#include "ui/QtPrompts.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"
#include "ui/TimeChart.h"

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
    return QSettings(Tr(res::kAppName), Tr(res::kAppName));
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
    m_pMainWnd->SetCommandHandler(res::ID_FILE_EXPORT, [this] { OnFileExport(); });
    m_pMainWnd->SetCommandHandler(res::ID_FILE_SAVE_DB, [this] { OnFileSaveToDatabase(); });
    // Every run keeps its logs' fingerprints, so that it can be saved once it has finished: a
    // digest at memory speed on the reading thread (docs/store.md).
    m_pDocument->SetRecordLogFacts(true);
    // The state is read when it may have changed: a run's tables came, a run started, and
    // before the menu shows (a run's thread ends a moment after its tables have come).
    QObject::connect(m_pMainWnd->FileMenu(), &QMenu::aboutToShow, this,
                     [this] { UpdateSaveState(); });
    m_pMainWnd->SetCommandHandler(res::ID_APP_ABOUT, [this] { OnAppAbout(); });
    m_pMainWnd->SetCommandHandler(res::ID_VIEW_DETAILS, [this] { OnViewDetails(); });
    m_pMainWnd->SetCommandHandler(res::ID_EDIT_FIND, [this] { OnEditFind(); });
    m_pMainWnd->SetCommandHandler(res::ID_EDIT_REPEAT, [this] { OnEditRepeat(); });
    m_pMainWnd->SetCommandHandler(res::ID_FILTER_PERIOD, [this] { OnFilterPeriod(); });
    m_pMainWnd->SetCommandHandler(res::ID_FILTER_CLEAR, [this] { OnFilterClear(); });
    // "What did this address request, and when?": a double click on a host or a status row
    // narrows the analysis to it.
    QObject::connect(m_pView->HostTable(), &QAbstractItemView::doubleClicked, this,
                     [this](const QModelIndex& index) {
                         NarrowToHost(std::string(m_pView->m_listHost.GetItemText(index.row(), 0)));
                     });
    QObject::connect(
        m_pView->StatusTable(), &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex& index) {
            NarrowToStatus(std::string(m_pView->m_listStatus.GetItemText(index.row(), 0)));
        });
    // The form's finished tables come with the panels: a run that read every log has recorded
    // the facts of each (a failed one none). The worker wrote them before it sent the tables,
    // and no other run can start before this handler has run.
    QObject::connect(m_pView, &CLogAnalyzerView::PanelsChanged, this, [this] {
        UpdateSaveState();
        UpdateFilterState();
    });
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
    UpdateFilterState();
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
    if (!StartRun({strFile}, {})) return false;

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
    if (!StartRun(vecPaths, {})) return false;
    m_pView->OnInitialUpdate();
    return true;
}

bool CLogAnalyzerApp::StartRun(const std::vector<std::string>& vecPaths,
                               const AnalysisOptions& filter) {
    // The options of a run in progress are the worker's to read.
    if (m_pDocument->IsAnalysisRunning()) return false;
    AnalysisOptions options;
    options.nPanels = IsDetailsShown() ? unsigned{kPanelAll} : 0U;
    options.since = filter.since;
    options.until = filter.until;
    options.vecHosts = filter.vecHosts;
    options.vecStatuses = filter.vecStatuses;
    const AnalysisOptions previous = m_pDocument->GetAnalysisOptions();
    if (!m_pDocument->SetAnalysisOptions(options)) return false;
    if (!m_pDocument->OnOpenDocuments(vecPaths)) {
        m_pDocument->SetAnalysisOptions(previous);
        return false;
    }
    UpdateSaveState();
    m_filter = options;
    m_filter.nPanels = 0;
    UpdateFilterState();
    return true;
}

bool CLogAnalyzerApp::IsDetailsShown() const {
    return m_pDetails != nullptr && m_pDetails->isVisible();
}

bool CLogAnalyzerApp::Reanalyse(const AnalysisOptions& filter) {
    const std::vector<std::string> vecPaths = m_pDocument->GetLogPaths();
    if (vecPaths.empty() || m_pDocument->IsAnalysisRunning()) return false;
    for (const std::string& strPath : vecPaths) {
        if (strPath == kStandardInputPath) {
            ShowNotice(Tr(res::kRerunStandardInput));
            return false;
        }
    }
    if (!StartRun(vecPaths, filter)) return false;
    m_pView->OnInitialUpdate();
    return true;
}

bool CLogAnalyzerApp::NarrowToPeriod(const TimeBound& since, const TimeBound& until) {
    AnalysisOptions filter = m_filter;
    filter.since = since;
    filter.until = until;
    return Reanalyse(filter);
}

bool CLogAnalyzerApp::NarrowToHost(const std::string& strHost) {
    AnalysisOptions filter = m_filter;
    filter.vecHosts = {strHost};
    return Reanalyse(filter);
}

bool CLogAnalyzerApp::NarrowToStatus(const std::string& strStatus) {
    AnalysisOptions filter = m_filter;
    filter.vecStatuses = {strStatus};
    return Reanalyse(filter);
}

void CLogAnalyzerApp::OnFilterPeriod() {
    if (m_pDetails == nullptr) return;
    if (const auto period = m_pDetails->SelectedPeriod())
        NarrowToPeriod(period->first, period->second);
}

void CLogAnalyzerApp::OnFilterClear() {
    Reanalyse({});
}

void CLogAnalyzerApp::OnViewDetails() {
    if (IsDetailsShown()) {
        m_pDetails->hide();
        return;
    }
    if (m_pDetails == nullptr) {
        // A child of the view, which holds the rows its tables show: it goes before they do.
        m_pDetails = new CDetailsWindow(*m_pView, m_pView);
        m_pDetails->AddCommand(m_pMainWnd->GetCommand(res::ID_FILTER_PERIOD));
        m_pDetails->AddCommand(m_pMainWnd->GetCommand(res::ID_FILTER_CLEAR));
        // The frame's shortcuts work in this window too.
        for (int nId : {res::ID_EDIT_FIND, res::ID_EDIT_REPEAT, res::ID_VIEW_DETAILS})
            m_pDetails->addAction(m_pMainWnd->GetCommand(nId));
        QObject::connect(m_pDetails, &CDetailsWindow::SelectionChanged, this,
                         [this] { UpdateFilterState(); });
        QObject::connect(m_pDetails, &CDetailsWindow::VisibilityChanged, this,
                         [this] { UpdateFilterState(); });
        // Beside the frame, which keeps its place and size.
        const QRect frame = m_pMainWnd->frameGeometry();
        m_pDetails->move(frame.right() + 8, frame.top());
    }
    m_pDetails->show();
    m_pDetails->raise();
    // The last run computed no panels: run it again, now asking for them.
    if ((m_pView->m_nPanels & kPanelAll) != kPanelAll && !m_pDocument->GetLogPaths().empty() &&
        !m_pDocument->IsAnalysisRunning()) {
        bool bStandardInput = false;
        for (const std::string& strPath : m_pDocument->GetLogPaths())
            bStandardInput = bStandardInput || strPath == kStandardInputPath;
        if (!bStandardInput) Reanalyse(m_filter);
    }
    UpdateFilterState();
}

void CLogAnalyzerApp::UpdateFilterState() {
    QString strFilter;
    if (m_filter.HasFilter()) {
        strFilter = Tr(res::kFilterOn).arg(FormatFilter(m_filter));
        if (!m_pDocument->IsAnalysisRunning() && m_pView->m_nFiltered != 0) {
            strFilter +=
                Tr(res::kFilterFiltered).arg(ToQString(FormatDecimal(m_pView->m_nFiltered)));
        }
    }
    m_pMainWnd->SetFilterText(strFilter);
    m_pMainWnd->GetCommand(res::ID_FILTER_CLEAR)->setEnabled(m_filter.HasFilter());
    m_pMainWnd->GetCommand(res::ID_FILTER_PERIOD)
        ->setEnabled(m_pDetails != nullptr && m_pDetails->SelectedPeriod().has_value());
    m_pMainWnd->GetCommand(res::ID_VIEW_DETAILS)->setChecked(IsDetailsShown());
    if (m_pDetails == nullptr) return;
    m_pDetails->SetFilterText(strFilter);
    QString strNotice;
    const bool bRunning = m_pDocument->IsAnalysisRunning();
    if (!m_pDocument->GetLogPaths().empty() && !bRunning &&
        (m_pView->m_nPanels & kPanelAll) != kPanelAll) {
        bool bStandardInput = false;
        for (const std::string& strPath : m_pDocument->GetLogPaths())
            bStandardInput = bStandardInput || strPath == kStandardInputPath;
        strNotice = QString::fromUtf8(bStandardInput ? res::kPanelsFromStandardInput
                                                     : res::kPanelsNotComputed);
    }
    m_pDetails->SetNotice(strNotice);
}

void CLogAnalyzerApp::ShowNotice(const QString& text) {
    if (m_noticeHandler) {
        m_noticeHandler(text);
        return;
    }
    QWidget* pParent = IsDetailsShown() && m_pDetails->isActiveWindow()
                           ? static_cast<QWidget*>(m_pDetails)
                           : m_pMainWnd.get();
    QMessageBox::information(pParent, Tr(res::kAppName), text);
}

void CLogAnalyzerApp::OnEditFind() {
    QWidget* pParent = IsDetailsShown() && m_pDetails->isActiveWindow()
                           ? static_cast<QWidget*>(m_pDetails)
                           : m_pMainWnd.get();
    bool bOk = false;
    const QString text = QInputDialog::getText(pParent, Tr(res::kFindTitle), Tr(res::kFindLabel),
                                               QLineEdit::Normal, m_strFind, &bOk);
    if (!bOk || text.isEmpty()) return;
    m_strFind = text;
    FindNext(text);
}

void CLogAnalyzerApp::OnEditRepeat() {
    if (m_strFind.isEmpty()) {
        OnEditFind();
        return;
    }
    FindNext(m_strFind);
}

int CLogAnalyzerApp::FindNext(const QString& text) {
    m_strFind = text;
    CReportTable* pTable = m_pView->HostTable();
    int nLastColumn = 0;  // the host table: the host's text only
    if (IsDetailsShown() && m_pDetails->isActiveWindow() && m_pDetails->CurrentTable() != nullptr) {
        pTable = m_pDetails->CurrentTable();
        nLastColumn = pTable->List().GetColumnCount() - 1;
    }
    const QModelIndex current = pTable->currentIndex();
    const int nStart = current.isValid() ? current.row() + 1 : 0;
    const int nRow = FindRow(pTable->List(), ToBytes(text), nStart, 0, nLastColumn);
    if (nRow < 0) {
        ShowNotice(Tr(res::kFindNotFound).arg(text));
        return -1;
    }
    pTable->selectRow(nRow);
    pTable->scrollTo(pTable->model()->index(nRow, 0));
    return nRow;
}

void CLogAnalyzerApp::OnFileNew() {
    if (!m_pDocument->OnNewDocument()) return;
    UpdateSaveState();
    m_filter = {};
    m_pView->OnInitialUpdate();
    UpdateFilterState();
}

std::unique_ptr<QFileDialog> CLogAnalyzerApp::CreateFileOpenDialog(QWidget* pParent) {
    auto pDialog = std::make_unique<QFileDialog>(pParent, Tr(res::kOpenDialogTitle));
    pDialog->setAcceptMode(QFileDialog::AcceptOpen);
    pDialog->setFileMode(QFileDialog::ExistingFile);
    // Each filter shows its text alone and matches the pattern after it, which is the text's own
    // except that all files are "*" where a name needs no dot (access_log).
    pDialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const char* pszFilter : res::kLogFileFilters) {
        const QString strText = Tr(pszFilter);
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

void CLogAnalyzerApp::OnFileExport() {
    const auto warn = [this](const QString& strText) {
        QMessageBox::warning(m_pMainWnd.get(), QString::fromUtf8(res::kAppName), strText);
    };
    if (m_pDocument->IsAnalysisRunning()) {
        warn(QString::fromUtf8(res::kExportWhileRunning));
        return;
    }
    QFileDialog dialog(m_pMainWnd.get(), QString::fromUtf8(res::kExportDialogTitle));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QString::fromUtf8(res::kExportFilter));
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.selectFile(QString::fromUtf8(res::kExportDefaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString strFile = dialog.selectedFiles().front();
    if (!ExportPage(ToFileName(strFile))) warn(QString::fromUtf8(res::kExportFailed).arg(strFile));
}

bool CLogAnalyzerApp::ExportPage(const std::string& strPath) {
    // The statistics are the worker's while it runs.
    if (m_pDocument->IsAnalysisRunning()) return false;
    // A form of its own, in the report's order: the window's tables may have been sorted by
    // another column since.
    FormSnapshot form;
    RefreshForm(*m_pDocument, kHintRunFinished, form);
    std::string strError;
    return WriteHtmlReportFile(HtmlPageOfRun(*m_pDocument, form, m_pDocument->GetLogPaths()),
                               strPath, strError);
}

bool CLogAnalyzerApp::CanSaveToDatabase() const {
    // The facts are the worker's until its thread has ended; a run that read every log to its
    // end has recorded one per log (a failed or stopped run none: they are cleared as it starts).
    if (m_pDocument->IsAnalysisRunning()) return false;
    const std::size_t nLogs = m_pDocument->GetLogPaths().size();
    return nLogs > 0 && m_pDocument->m_vecLogFacts.size() == nLogs;
}

void CLogAnalyzerApp::UpdateSaveState() {
    m_pMainWnd->GetCommand(res::ID_FILE_SAVE_DB)->setEnabled(CanSaveToDatabase());
}

void CLogAnalyzerApp::OnFileSaveToDatabase() {
    UpdateSaveState();
    if (!CanSaveToDatabase()) return;
    QFileDialog dialog(m_pMainWnd.get(), Tr(res::kSaveDbDialogTitle));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A database that holds runs already is added to, not replaced: no question about it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(Tr(res::kSaveDbFilter));
    dialog.setDefaultSuffix(QStringLiteral("db"));
    dialog.selectFile(QString::fromUtf8(res::kSaveDbDefaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString strFile = dialog.selectedFiles().front();
    bool bOk = false;
    const QString strLabel =
        QInputDialog::getText(m_pMainWnd.get(), Tr(res::kSaveDbDialogTitle),
                              Tr(res::kSaveDbLabelPrompt), QLineEdit::Normal, QString(), &bOk);
    if (!bOk) return;
    const std::string strError = SaveToDatabase(ToFileName(strFile), ToBytes(strLabel));
    if (!strError.empty()) {
        // The store's words may quote a label or a log's name: shown as plain text.
        QMessageBox box(QMessageBox::Warning, Tr(res::kAppName),
                        Tr(res::kSaveDbFailed).arg(strFile, ToQString(strError)), QMessageBox::Ok,
                        m_pMainWnd.get());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

std::string CLogAnalyzerApp::SaveToDatabase(const std::string& strDb, const std::string& strLabel) {
    if (!CanSaveToDatabase()) return ToBytes(Tr(res::kSaveDbNoRun));
    // Off the GUI thread: a save waits for another program's save to the same file, which may
    // take minutes. The statistics are only read, and no run can start meanwhile (see
    // RunWithProgress).
    const ProgressResult result =
        RunWithProgress(m_pMainWnd.get(), Tr(res::kSaveDbSaving), Tr(res::kSaveDbStop),
                        [&](const std::function<bool()>& shouldStop) {
                            return SaveFinishedRun(strDb, strLabel, *m_pDocument, shouldStop);
                        });
    // Stopped by the user, who needs no word on it.
    return result.bStopped ? std::string() : result.strResult;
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
