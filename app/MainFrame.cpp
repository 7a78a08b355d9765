/*
 * Builds the main window around a table of command texts. CreateCommands turns the table into
 * actions looked up by command id, and the menus and the toolbar share these actions, so enabling
 * or checking one shows in both places. A triggered action finds its handler by the same id, which
 * is how the owner attaches behaviour through SetCommandHandler. OnCreate has to run before
 * SetRecentFiles or SetFilterText, because those change widgets it makes. Afterwards a timer
 * refreshes the lock-key panes, and show and move events correct the window's size for its
 * decoration.
 */
#include "app/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/LockKeys.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "res/WindowStrings.h"
#include "ui/LogAnalyzerView.h"
#include "ui/Text.h"

namespace quelbrin {

namespace {

// The indicators are polled, not driven by key events, so a lock key pressed in another program
// also shows here, within about a quarter of a second.
constexpr int kLockPollMs = 250;

// Returns a Qt resource path, or null for a command without a picture; CreateCommands then leaves
// the action's icon unset.
const char* ToolbarIcon(int nId) {
    switch (nId) {
        case res::ID_FILE_NEW:
            return ":/icons/new.xpm";
        case res::ID_FILE_OPEN:
            return ":/icons/open.xpm";
        case res::ID_EDIT_COPY:
            return ":/icons/copy.xpm";
        case res::ID_FILE_PRINT:
            return ":/icons/print.xpm";
        case res::ID_APP_ABOUT:
            return ":/icons/about.xpm";
        case res::ID_VIEW_DETAILS:
            return ":/icons/details.xpm";
        default:
            return nullptr;
    }
}

}  // namespace

CMainFrame::CMainFrame(QWidget* pParent) : QMainWindow(pParent) {}

// Call this before the window is shown: in Qt, changing the window flags hides a window that is
// already visible.
bool CMainFrame::PreCreateWindow() {
    // No maximize box, no sizing border: a fixed-size window whose caption is the title alone.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // At this point the size is that of the area inside the decoration; FitOuterSize reduces it
    // once the decoration can be measured.
    setFixedSize(kWidth, kHeight);
    setWindowTitle(Tr(res::kAppName));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quelbrin.xpm")));
    return true;
}

// The commands come first because the menus and both bars fetch their actions by id, and Command
// gives null for an id not yet made.
int CMainFrame::OnCreate() {
    CreateCommands();
    setMenuBar(new QMenuBar(this));
    m_pFileMenu = CreateMenus();
    if (!CreateToolBar() || !CreateStatusBar()) return -1;
    auto* pTimer = new QTimer(this);
    connect(pTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    pTimer->start(kLockPollMs);
    // Fills the panes at once instead of after the first timer tick. It writes to the labels made
    // by CreateStatusBar, so it cannot move above that call.
    UpdateIndicators();
    return 0;
}

// QMainWindow takes ownership of its central widget, so the frame deletes the view. The pointer
// kept here is the one closeEvent uses to reach the document.
void CMainFrame::SetView(CLogAnalyzerView* pView) {
    m_pView = pView;
    setCentralWidget(pView);
}

// Each table entry packs two texts into one string: the menu text holds label and shortcut
// separated by a tab, the prompt holds status tip and tooltip separated by a line feed. A menu
// text such as "&Copy\tCtrl+C" gives the label "&Copy" and the shortcut Ctrl+C.
void CMainFrame::CreateCommands() {
    for (const res::CommandText& text : res::kCommandTexts) {
        const QString strMenu = Tr(text.pszMenu);
        const QString strPrompt = Tr(text.pszPrompt);
        auto* pAction = new QAction(strMenu.section(QLatin1Char('\t'), 0, 0), this);
        if (strMenu.contains(QLatin1Char('\t'))) {
            pAction->setShortcut(QKeySequence(strMenu.section(QLatin1Char('\t'), 1)));
        }
        pAction->setStatusTip(strPrompt.section(QLatin1Char('\n'), 0, 0));
        pAction->setToolTip(strPrompt.section(QLatin1Char('\n'), 1));
        if (const char* pszIcon = ToolbarIcon(text.nId))
            pAction->setIcon(QIcon(QString::fromLatin1(pszIcon)));
        pAction->setData(text.nId);
        // Disabled until SetCommandHandler supplies a handler. The handler is looked up when the
        // action fires, so replacing it later needs no new connection.
        pAction->setEnabled(false);
        connect(pAction, &QAction::triggered, this, [this, nId = text.nId] {
            const auto it = m_mapHandlers.find(nId);
            if (it != m_mapHandlers.end()) it->second();
        });
        m_mapCommands[text.nId] = pAction;
    }
    // Handlers can be set only after the loop, since SetCommandHandler ignores an id that has no
    // action. Exit goes through close(), so closeEvent can still refuse it.
    SetCommandHandler(res::ID_APP_EXIT, [this] { close(); });
    // These results are used without a null check, so the three ids must stay in the command
    // table.
    Command(res::ID_VIEW_TOOLBAR)->setCheckable(true);
    Command(res::ID_VIEW_STATUS_BAR)->setCheckable(true);
    Command(res::ID_VIEW_DETAILS)->setCheckable(true);
    // The check mark follows whether the bar is shown; hiding the whole window does not count.
    const auto toggleBar = [this](int nId, QWidget* pBar) {
        pBar->setHidden(!pBar->isHidden());
        // Qt has already flipped the check mark when the handler runs; setting it from the bar's
        // real state keeps the two from drifting apart.
        Command(nId)->setChecked(!pBar->isHidden());
    };
    // The bar pointers are read through `this` when the command runs. They are still null here, as
    // OnCreate builds the bars later.
    SetCommandHandler(res::ID_VIEW_TOOLBAR,
                      [this, toggleBar] { toggleBar(res::ID_VIEW_TOOLBAR, m_pToolBar); });
    SetCommandHandler(res::ID_VIEW_STATUS_BAR,
                      [this, toggleBar] { toggleBar(res::ID_VIEW_STATUS_BAR, m_pStatusBar); });
}

// Uses find, not operator[], so that asking for an unknown id gives null and adds no empty entry
// to the map.
QAction* CMainFrame::Command(int nId) const {
    const auto it = m_mapCommands.find(nId);
    return it == m_mapCommands.end() ? nullptr : it->second;
}

QAction* CMainFrame::GetCommand(int nId) const {
    return Command(nId);
}

// An unknown id is ignored, and a second call for the same id replaces the first handler. The
// handler must be callable: an empty std::function would throw when the command is triggered.
void CMainFrame::SetCommandHandler(int nId, std::function<void()> handler) {
    QAction* pAction = Command(nId);
    if (pAction == nullptr) return;
    m_mapHandlers[nId] = std::move(handler);
    pAction->setEnabled(true);
}

// Returns the File menu because SetRecentFiles goes on changing it after start-up.
QMenu* CMainFrame::CreateMenus() {
    QMenu* pFile = menuBar()->addMenu(Tr(res::kMenuFile));
    pFile->addAction(Command(res::ID_FILE_NEW));
    pFile->addAction(Command(res::ID_FILE_OPEN));
    pFile->addAction(Command(res::ID_FILE_EXPORT));
    pFile->addAction(Command(res::ID_FILE_SAVE_DB));
    pFile->addSeparator();
    pFile->addAction(Command(res::ID_FILE_PRINT));
    pFile->addAction(Command(res::ID_FILE_PRINT_PREVIEW));
    pFile->addAction(Command(res::ID_FILE_PRINT_SETUP));
    pFile->addSeparator();
    m_pRecentPlaceholder = pFile->addAction(Tr(res::kRecentFilePlaceholder));
    m_pRecentPlaceholder->setEnabled(false);
    m_pRecentPlaceholder->setData(res::ID_FILE_MRU_FILE1);
    // Kept as the insertion point: recent files go in front of this separator and so stay above
    // Exit.
    m_pRecentEnd = pFile->addSeparator();
    pFile->addAction(Command(res::ID_APP_EXIT));

    QMenu* pEdit = menuBar()->addMenu(Tr(res::kMenuEdit));
    pEdit->addAction(Command(res::ID_EDIT_COPY));
    pEdit->addSeparator();
    pEdit->addAction(Command(res::ID_EDIT_FIND));
    pEdit->addAction(Command(res::ID_EDIT_REPEAT));
    QMenu* pView = menuBar()->addMenu(Tr(res::kMenuView));
    pView->addAction(Command(res::ID_VIEW_TOOLBAR));
    pView->addAction(Command(res::ID_VIEW_STATUS_BAR));
    pView->addSeparator();
    pView->addAction(Command(res::ID_VIEW_DETAILS));
    pView->addSeparator();
    pView->addAction(Command(res::ID_FILTER_PERIOD));
    pView->addAction(Command(res::ID_FILTER_CLEAR));
    menuBar()->addMenu(Tr(res::kMenuHelp))->addAction(Command(res::ID_APP_ABOUT));
    return pFile;
}

bool CMainFrame::CreateToolBar() {
    // The toolbar sits in its own band of the top dock area, which plays the rebar: it always
    // shows its gripper and cannot float away.
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QString::number(res::ID_VIEW_TOOLBAR));
    m_pToolBar->setMovable(true);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setAllowedAreas(Qt::TopToolBarArea);
    m_pToolBar->setIconSize(QSize(16, 15));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Toolbar 128: the buttons in order, -1 for a separator.
    const int kButtons[] = {res::ID_FILE_NEW,
                            res::ID_FILE_OPEN,
                            -1,
                            res::ID_EDIT_COPY,
                            -1,
                            res::ID_FILE_PRINT,
                            -1,
                            res::ID_VIEW_DETAILS,
                            -1,
                            res::ID_APP_ABOUT};
    for (int nId : kButtons) {
        if (nId < 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        m_pToolBar->addAction(Command(nId));
        // The button exists only once the action has been added to the toolbar, so its size is set
        // after addAction.
        if (QWidget* pButton = m_pToolBar->widgetForAction(Command(nId)))
            pButton->setFixedSize(23, 22);
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    // setChecked emits toggled, not triggered, so this sets the mark without running the handler
    // that would hide the bar.
    Command(res::ID_VIEW_TOOLBAR)->setChecked(true);
    return true;
}

bool CMainFrame::CreateStatusBar() {
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QString::number(res::ID_VIEW_STATUS_BAR));
    m_pStatusBar->setSizeGripEnabled(false);
    // The message pane reads "就绪" whenever no command prompt is shown over it.
    m_pMessagePane = new QLabel(Tr(res::kIdleMessage));
    // An ordinary widget is covered while a status tip shows; the permanent widgets added below
    // stay visible beside it.
    m_pStatusBar->addWidget(m_pMessagePane, 1);
    // Says which filter the form's numbers went through, whenever one did.
    m_pFilterPane = new QLabel;
    m_pFilterPane->setObjectName(QStringLiteral("filter"));
    // Plain text keeps a filter value that contains tags from being rendered as markup.
    m_pFilterPane->setTextFormat(Qt::PlainText);
    m_pFilterPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pFilterPane->hide();
    m_pStatusBar->addPermanentWidget(m_pFilterPane);
    const char* kIndicatorTexts[] = {res::kIndicatorCaps, res::kIndicatorNum,
                                     res::kIndicatorScroll};
    const int kIndicatorIds[] = {res::ID_INDICATOR_CAPS, res::ID_INDICATOR_NUM,
                                 res::ID_INDICATOR_SCRL};
    // The position in the arrays ties text, id and label together: 0 is Caps Lock, 1 Num Lock, 2
    // Scroll Lock. UpdateIndicators relies on the same order.
    for (int i = 0; i < 3; ++i) {
        auto* pPane = new QLabel;
        pPane->setObjectName(QString::number(kIndicatorIds[i]));
        pPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pPane->setAlignment(Qt::AlignCenter);
        // The pane keeps the width of its text while the text is hidden.
        pPane->setMinimumWidth(pPane->fontMetrics().horizontalAdvance(Tr(kIndicatorTexts[i])) + 8);
        m_pIndicators[i] = pPane;
        m_pStatusBar->addPermanentWidget(pPane);
    }
    setStatusBar(m_pStatusBar);
    Command(res::ID_VIEW_STATUS_BAR)->setChecked(true);
    return true;
}

void CMainFrame::SetFilterText(const QString& text) {
    m_pFilterPane->setText(text);
    // A long filter (many hosts) shows its start; the whole text is the tooltip.
    m_pFilterPane->setToolTip(text);
    // At most 636 / 2 = 318 pixels, which leaves room for the message pane and the indicators.
    m_pFilterPane->setMaximumWidth(kWidth / 2);
    m_pFilterPane->setVisible(!text.isEmpty());
}

// When the lock state is not known, the three panes go blank instead of showing a guess.
void CMainFrame::UpdateIndicators() {
    const LockKeyState state = QueryLockKeys();
    const bool bOn[] = {state.bCapsLock, state.bNumLock, state.bScrollLock};
    const char* kTexts[] = {res::kIndicatorCaps, res::kIndicatorNum, res::kIndicatorScroll};
    for (int i = 0; i < 3; ++i) {
        m_pIndicators[i]->setText(state.bKnown && bOn[i] ? Tr(kTexts[i]) : QString());
    }
}

void CMainFrame::SetRecentFiles(const std::vector<std::string>& vecLabels,
                                const std::function<void(int)>& onOpen) {
    for (QAction* pAction : m_listRecent) {
        // The frame is the parent of these actions, so taking them off the menu does not delete
        // them. Deletion waits for the event loop because the call may come from an action that is
        // still emitting triggered.
        m_pFileMenu->removeAction(pAction);
        pAction->deleteLater();
    }
    m_listRecent.clear();
    m_pRecentPlaceholder->setVisible(vecLabels.empty());
    for (std::size_t i = 0; i < vecLabels.size(); ++i) {
        auto* pAction = new QAction(FromFileName(vecLabels[i]), this);
        pAction->setStatusTip(Tr(res::kRecentFilePrompt));
        pAction->setData(res::ID_FILE_MRU_FILE1 + static_cast<int>(i));
        // Each connection holds its own copy of onOpen, so the caller's function object need not
        // outlive this call.
        connect(pAction, &QAction::triggered, this,
                [onOpen, nIndex = static_cast<int>(i)] { onOpen(nIndex); });
        // Inserting before the same separator each time keeps the order of the labels: the first
        // stays on top.
        m_pFileMenu->insertAction(m_pRecentEnd, pAction);
        m_listRecent.append(pAction);
    }
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    // Without a view or a document there is nothing to ask, and the window closes.
    CLogAnalyzerDoc* pDoc = m_pView != nullptr ? m_pView->GetDocument() : nullptr;
    if (pDoc != nullptr && !pDoc->CanCloseFrame()) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
}

void CMainFrame::showEvent(QShowEvent* pEvent) {
    QMainWindow::showEvent(pEvent);
    // Waits for the next turn of the event loop, as the decoration may not be measurable while the
    // show event is handled.
    QTimer::singleShot(0, this, &CMainFrame::FitOuterSize);
}

void CMainFrame::moveEvent(QMoveEvent* pEvent) {
    QMainWindow::moveEvent(pEvent);
    // A window manager tells the size of its decoration some time after the window appears.
    FitOuterSize();
}

// The fixed size is the outer size, decoration included, where a window manager adds one.
void CMainFrame::FitOuterSize() {
    // The decoration's size is the difference between outer and inner size. With 2 pixels across
    // and 30 down, the inner size becomes 634 by 465, and the whole window measures 636 by 495.
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0) return;
    const QSize inner(kWidth - frame.width(), kHeight - frame.height());
    // Resizing only on a difference lets repeated move events settle instead of setting the size
    // again each time.
    if (size() != inner) setFixedSize(inner);
}

}  // namespace quelbrin
