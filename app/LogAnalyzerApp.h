#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "command/RecentFileList.h"

class QFileDialog;
class QPrinter;

namespace quelbrin {

class CLogAnalyzerDoc;
class CLogAnalyzerView;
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
    void OnAppAbout();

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
};

}  // namespace quelbrin
