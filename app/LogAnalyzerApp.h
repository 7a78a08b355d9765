#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command/RecentFileList.h"
#include "engine/run/AnalysisOptions.h"

class QFileDialog;
class QPrinter;

namespace quelbrin {

class CLogAnalyzerDoc;
class CLogAnalyzerView;
class CDetailsWindow;
class CMainFrame;
class IDocumentPrompts;

// The application: settings, the document with its frame and view, the command line, and the
// commands File New, File Open, the recent files, Print Setup and About. Needs a QApplication.
class CLogAnalyzerApp final : public QObject {
    Q_OBJECT
public:
    CLogAnalyzerApp();
    ~CLogAnalyzerApp() override;

    // Start-up: loads the settings, creates document, frame and view, and opens the command
    // line's logs: none makes a new document, one or several open as one run. False when that
    // fails; the program then ends.
    bool InitInstance(const std::vector<std::string>& vecLogs);
    // Writes the settings back where they differ from what the settings file holds: every change
    // was written when it was made, so an ordinary close writes nothing and waits on no disk.
    void ExitInstance();

    // Opens `strPath` (the file system's bytes) as File Open does on OK. False when no document
    // results (the file cannot be opened, or a run is in progress). The open document's own path
    // only activates the window, when that document is this one file alone.
    bool OpenDocumentFile(const std::string& strPath);
    // Opens several logs as one document, read one after the other in this order as the report
    // command reads them (the command line, a drop of several files). Each must open before the
    // run starts: the first that does not is named and no run starts. Such a document enters
    // nothing into the recent-file list, whose entries each reopen one file. One path is
    // OpenDocumentFile.
    bool OpenDocumentFiles(const std::vector<std::string>& vecPaths);

    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(int nIndex);
    void OnFilePrintSetup();
    // File Export: asks where to save the page of the current run, then writes it there.
    void OnFileExport();
    // Writes the page of the current run to strPath (the file system's bytes): the page that the
    // report command writes for the same logs. False while a run is going and when the file
    // cannot be written (a file cut short is removed).
    bool ExportPage(const std::string& strPath);
    // File Save to Database: asks for a database file and a label, then saves the finished run
    // there; what the store refuses (a log it holds already, a file not its own) is shown.
    void OnFileSaveToDatabase();
    // Saves the finished run into strDb (the file system's bytes) under strLabel. Empty when
    // saved; else why not (no finished run, or the store's words).
    std::string SaveToDatabase(const std::string& strDb, const std::string& strLabel);
    // Whether there is a finished run to save: none while a run goes, after a failed or stopped
    // one, or before the first.
    bool CanSaveToDatabase() const;
    void OnAppAbout();
    // View Details: shows the details window, or hides it. A run asks for every panel while the
    // window is shown and for none while it is not; showing it after a run without panels runs
    // the analysis again (unless its log was standard input, which cannot be read twice).
    void OnViewDetails();
    // Edit Find asks for a text, Find Next looks for it again: the next row after the current
    // one that contains it, in the host table, or in the details window's table in front when
    // that window is the active one.
    void OnEditFind();
    void OnEditRepeat();
    // Finds the next row containing `text` (see OnEditFind), selects it and returns its index;
    // -1 and a message when no row has it.
    int FindNext(const QString& text);

    // Narrowing: the analysis runs again on the same logs with the filter changed. Filters of
    // different kinds combine; a new value of a kind replaces the old one. False when no run
    // starts: no logs, a run in progress, a log read from standard input (which is said).
    bool NarrowToPeriod(const TimeBound& since, const TimeBound& until);
    bool NarrowToHost(const std::string& strHost);
    bool NarrowToStatus(const std::string& strStatus);
    void OnFilterPeriod();  // the period selected on the details window's chart
    void OnFilterClear();
    // Runs the analysis of the document's logs again with `filter` (its filter fields only).
    bool Reanalyse(const AnalysisOptions& filter);
    // The filter of the form's current numbers.
    const AnalysisOptions& GetFilter() const { return m_filter; }
    // Shows what a command of the window could not do (no row found, a log that cannot be read
    // again): a message box, unless a handler was set (tests record the texts).
    void ShowNotice(const QString& text);
    void SetNoticeHandler(std::function<void(const QString&)> handler) {
        m_noticeHandler = std::move(handler);
    }
    // The details window, once it has been shown; owned by the view.
    CDetailsWindow* GetDetailsWindow() const { return m_pDetails; }

    // The open-file dialog of File Open, ready to be shown.
    static std::unique_ptr<QFileDialog> CreateFileOpenDialog(QWidget* pParent);

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    CLogAnalyzerView* GetView() const { return m_pView; }
    const std::shared_ptr<CLogAnalyzerDoc>& GetDocument() const { return m_pDocument; }
    const CRecentFileList& GetRecentFiles() const { return m_recentFiles; }
    // Replaces the message boxes of the document (tests answer them themselves); may come before
    // InitInstance, so that the command line's messages go there too.
    void SetPrompts(std::shared_ptr<IDocumentPrompts> pPrompts);

private:
    void LoadStdProfileSettings();
    // Writes the recent-file list when it differs from the one the settings file holds.
    void SaveStdProfileSettings();
    void UpdateRecentFileMenu();
    // Starts a run of `vecPaths` with `filter` and the panels the details window needs; the
    // document's options stay as they were when it does not start.
    bool StartRun(const std::vector<std::string>& vecPaths, const AnalysisOptions& filter);
    bool IsDetailsShown() const;
    // The filter line of the status bar and the details window, the enabled state of the
    // filter commands and the details window's notice.
    void UpdateFilterState();
    // Enables File Save to Database when there is a finished run to save.
    void UpdateSaveState();

    CRecentFileList m_recentFiles;
    // The list as the settings file holds it, read at start or last written. A write replaces
    // the file and waits for the disk to confirm it twice (the lock file, then the file): on a
    // busy disk each wait took up to two seconds, which an unchanged list need not pay.
    std::vector<std::string> m_vecSavedRecentFiles;
    std::shared_ptr<IDocumentPrompts> m_pPrompts;
    std::shared_ptr<CLogAnalyzerDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    CLogAnalyzerView* m_pView = nullptr;  // owned by the frame
    // The printer and the options Print Setup chose, for the whole session; made on first use,
    // as finding the system's printers takes a while.
    std::unique_ptr<QPrinter> m_pPrinter;
    AnalysisOptions m_filter;
    CDetailsWindow* m_pDetails = nullptr;  // owned by the view
    QString m_strFind;
    std::function<void(const QString&)> m_noticeHandler;
};

}  // namespace quelbrin
