#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/Failures.h"

namespace quelbrin {

class CDocument;
class IAnalysisView;

// Prompts that the framework shows on behalf of a document, as values: the words are chosen by
// whoever shows them. The window asks the user; the report command prints the text and answers
// for itself.
class IDocumentPrompts {
public:
    virtual ~IDocumentPrompts() = default;
    // A file could not be opened: a warning with an OK button.
    virtual void ShowOpenFailure(const OpenCheck& check) = 0;
    // A run could not start or failed: a warning with an OK button.
    virtual void ShowRunFailure(const RunFailure& failure) = 0;
    // Whether to stop the run in progress (closing while it runs). True for Yes; No is the
    // default.
    virtual bool AskToStopRun() = 0;
};

// A view of a document, updated with a hint. Views are owned by whoever shows them; they attach
// and detach themselves on the GUI thread.
class CView {
public:
    virtual ~CView();

    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, int nHint) = 0;
    // The operations the analysis worker uses on this view; nullptr when it has none.
    virtual std::shared_ptr<IAnalysisView> GetAnalysisView() { return nullptr; }

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

// Our stand-in for the framework's document: a path name, a title and the views that show it.
class CDocument {
public:
    CDocument();
    virtual ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // The framework's new-document work: clears the path name. Overrides call it first.
    virtual bool OnNewDocument();
    // The framework's open check: the file must open for reading. On failure the cause is
    // reported through the prompts and false returned.
    virtual bool OnOpenDocument(const std::string& strPath);
    // Whether the frame may close. The base always agrees: nothing is ever unsaved here.
    virtual bool CanCloseFrame();

    const std::string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const std::string& strPath);
    // The file name of the path, empty while the document is untitled (the window shows its own
    // word for that).
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(std::string strTitle) { m_strTitle = std::move(strTitle); }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    CView* GetFirstView() const { return m_vecViews.empty() ? nullptr : m_vecViews.front(); }
    void UpdateAllViews(CView* pSender, int nHint);

    void SetPrompts(std::shared_ptr<IDocumentPrompts> pPrompts) {
        m_pPrompts = std::move(pPrompts);
    }
    IDocumentPrompts* GetPrompts() const { return m_pPrompts.get(); }

private:
    std::string m_strPathName;
    std::string m_strTitle;
    std::vector<CView*> m_vecViews;
    std::shared_ptr<IDocumentPrompts> m_pPrompts;
};

// Why a file cannot be opened for reading (converts to true when it can), with the path made
// absolute for the message. kStandardInputPath is checked as the descriptor the program was
// given, never by its name.
OpenCheck CheckFileOpensForReading(const std::string& strPath);

}  // namespace quelbrin
