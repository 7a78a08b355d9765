#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;

namespace quelbrin {

class CLogAnalyzerView;

// The one top-level window: fixed size, menu 128, the toolbar in its band, the status bar with
// the message pane and the lock-key indicators, and the form view as its client area.
class CMainFrame final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 636;
    static constexpr int kHeight = 495;

    explicit CMainFrame(QWidget* pParent = nullptr);

    // Window flags and size before the window exists.
    bool PreCreateWindow();
    // Creates menu, toolbar and status bar. 0 on success, -1 when a bar cannot be created.
    int OnCreate();
    void SetView(CLogAnalyzerView* pView);
    CLogAnalyzerView* GetActiveView() const { return m_pView; }

    // A command with a handler is enabled; one without stays disabled, in the menu and on the
    // toolbar alike.
    void SetCommandHandler(int nId, std::function<void()> handler);
    QAction* GetCommand(int nId) const;
    // The File menu, whose commands' states its owner may update before it shows.
    QMenu* FileMenu() const { return m_pFileMenu; }
    // Rebuilds the recent-file items of the File menu from labels "&1 …", newest first; the greyed
    // placeholder when there are none. A chosen entry calls `onOpen` with its index.
    void SetRecentFiles(const std::vector<std::string>& vecLabels,
                        const std::function<void(int)>& onOpen);
    QList<QAction*> RecentFileActions() const { return m_listRecent; }

    QStatusBar* m_pStatusBar = nullptr;  // m_wndStatusBar
    QToolBar* m_pToolBar = nullptr;      // m_wndToolBar, in its own band (m_wndReBar)
    QLabel* m_pMessagePane = nullptr;
    QLabel* m_pIndicators[3] = {};    // Caps Lock, Num Lock, Scroll Lock
    QLabel* m_pFilterPane = nullptr;  // the filter of the form's numbers, when there is one

    // The status bar's filter pane: hidden when the text is empty.
    void SetFilterText(const QString& text);

    // No menu of bars on a right click: View alone switches them, and keeps its check marks true.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;

private:
    void CreateCommands();
    QMenu* CreateMenus();
    bool CreateToolBar();
    bool CreateStatusBar();
    void UpdateIndicators();
    void FitOuterSize();
    QAction* Command(int nId) const;

    std::map<int, QAction*> m_mapCommands;
    std::map<int, std::function<void()>> m_mapHandlers;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentPlaceholder = nullptr;
    QAction* m_pRecentEnd = nullptr;  // the separator after the recent-file items
    QList<QAction*> m_listRecent;
    CLogAnalyzerView* m_pView = nullptr;
};

}  // namespace quelbrin
