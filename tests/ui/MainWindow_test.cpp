// The application shell: start-up and command line, the frame's menus and bars, closing, the
// recent-file list and the About box.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "WindowTestSupport.h"
#include "app/AboutDlg.h"
#include "app/LogAnalyzerApp.h"
#include "app/MainFrame.h"
#include "command/CommandLine.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "res/FormTemplate.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "ui/LogAnalyzerView.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"

namespace quelbrin::test {
namespace {

// Builds the application shell in the test's own process, drives it through its menus, keys, drops
// and command line, and compares the result with literal texts, the settings, files on disk or the
// output of the executable run as a child process. Start hands each application the scripted
// prompts in m_pPrompts, so questions and warnings land in vectors instead of opening message
// boxes. An analysis runs on a thread of its own: tests call FinishRun before they read its
// counters, and use CFifoLog where a run has to stay in progress. Modal dialogs block the call
// that opens them, so their answers are posted to the event loop beforehand.
class MainWindowTest : public testing::Test {
protected:
    // The recent-file list lives in these settings, so entries left by an earlier test would shift
    // positions such as GetRecentFiles()[0]. The clear runs once per test and not in Start: a test
    // can start a second application and find what the first one saved.
    MainWindowTest() { QSettings("Quelbrin", "Quelbrin").clear(); }

    // A fresh application, as a new process would start it, answering its questions from
    // m_pPrompts.
    std::unique_ptr<CLogAnalyzerApp> Start(const std::vector<std::string>& args,
                                           bool bExpectOk = true) {
        auto pApp = std::make_unique<CLogAnalyzerApp>();
        // Set before InitInstance, because a file named on the command line is opened there and
        // its failure is already reported through the prompts.
        pApp->SetPrompts(m_pPrompts);
        // The first element stands for the program name, as in main: Start({"a.log"}) gives a
        // count of 2. The pointers refer to the strings in args, which outlive the parsing.
        std::vector<const char*> argv{"quelbrin"};
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        const CommandLine cmd = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        // EXPECT and not ASSERT: a fatal assertion needs a function that returns void. The
        // application is handed back after a failed start too, so that the caller can look at its
        // warnings.
        EXPECT_EQ(pApp->InitInstance(cmd.vecLogs), bExpectOk);
        return pApp;
    }
    // Reads the counter as the label shows it, so tests compare with texts such as "0" and "8".
    static std::string Requests(const CLogAnalyzerApp& app) {
        return ToBytes(qobject_cast<QLabel*>(app.GetView()->GetDlgItem(res::IDC_REQUESTS))->text());
    }
    // Flattens a menu to one string per entry, for comparison with a literal list: a separator
    // becomes "-", and a shortcut follows its text after a tab, as in "新建(&N)\tCtrl+N". Hidden
    // entries are left out, but the separator test comes first, so separators are listed whether
    // visible or not.
    static QStringList MenuTexts(QMenu* pMenu) {
        QStringList texts;
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->isSeparator()) {
                texts << QStringLiteral("-");
            } else if (pAction->isVisible()) {
                QString text = pAction->text();
                if (!pAction->shortcut().isEmpty())
                    text += QLatin1Char('\t') + pAction->shortcut().toString();
                texts << text;
            }
        }
        return texts;
    }

    // Shared with the applications a test starts, so the recorded questions and warnings can still
    // be read after an application is gone, and they add up over several starts.
    std::shared_ptr<CScriptedPrompts> m_pPrompts = std::make_shared<CScriptedPrompts>();
};

TEST_F(MainWindowTest, StartsWithAnEmptyDocumentInAFixedSizeWindowCalledQuelbrin) {
    auto pApp = Start({});
    CMainFrame* pFrame = pApp->GetMainWnd();
    EXPECT_TRUE(pFrame->isVisible());
    EXPECT_EQ(pFrame->windowTitle(), QStringLiteral("Quelbrin"));
    // Handles the events still queued from showing the window, so that the frame geometry read
    // next includes the decoration.
    QCoreApplication::processEvents();
    // The outer size, decoration included (the offscreen platform draws a thin one).
    EXPECT_EQ(pFrame->frameGeometry().size(), QSize(CMainFrame::kWidth, CMainFrame::kHeight));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(pFrame->minimumSize(), pFrame->maximumSize());
    EXPECT_FALSE(pFrame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Requests(*pApp), "0");
    EXPECT_EQ(pApp->GetView()->HostTable()->model()->columnCount(), 4);
    EXPECT_FALSE(pApp->GetDocument()->IsAnalysisRunning());
    EXPECT_EQ(ToBytes(pFrame->m_pMessagePane->text()), "就绪");
}

TEST_F(MainWindowTest, MenusHoldEveryItemWithItsShortcutAndEnabledState) {
    auto pApp = Start({});
    const QList<QAction*> menus = pApp->GetMainWnd()->menuBar()->actions();
    // Fatal, since the loop below indexes four menus and would read past the end of a shorter
    // list.
    ASSERT_EQ(menus.size(), 4);
    struct Menu {
        const char* pszTitle;
        QStringList items;
    };
    // The items are in the form MenuTexts returns. "最近文件" stands alone between its separators
    // because the fixture has emptied the settings; with saved files the menu would list those.
    const Menu expected[] = {
        {"文件(&F)",
         {"新建(&N)\tCtrl+N", "打开(&O)...\tCtrl+O", "导出(&E)...", "保存到数据库(&D)...", "-",
          "打印(&P)...\tCtrl+P", "打印预览(&V)", "打印设置(&R)...", "-", "最近文件", "-",
          "退出(&X)"}},
        {"编辑(&E)", {"复制(&C)\tCtrl+C", "-", "查找(&F)...\tCtrl+F", "查找下一个(&N)\tF3"}},
        {"查看(&V)",
         {"工具栏(&T)", "状态栏(&S)", "-", "详细信息(&D)", "-", "按所选时段分析(&P)",
          "清除筛选(&L)"}},
        {"帮助(&H)", {"关于 Quelbrin(&A)..."}},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ToBytes(menus[i]->text()), expected[i].pszTitle);
        EXPECT_EQ(MenuTexts(menus[i]->menu()), expected[i].items);
    }

    // What a command shows: pszPrompt is compared with the status tip, which goes to the status
    // bar, and pszTip with the tool tip.
    struct Command {
        int nId;
        bool bEnabled;
        const char* pszPrompt;
        const char* pszTip;
    };
    // The enabled states are those of a window just started: no finished run, no selection, no
    // period and no filter.
    const Command commands[] = {
        {res::ID_FILE_NEW, true, "清除所有数据", "重置"},
        {res::ID_FILE_OPEN, true, "打开一个现有文档", "打开"},
        {res::ID_FILE_EXPORT, true, "把本次分析的结果保存为一个网页", "导出"},
        // Enabled once a run has finished.
        {res::ID_FILE_SAVE_DB, false, "把本次分析保存到运行数据库，供 --from 汇总", "保存到数据库"},
        {res::ID_FILE_PRINT, false, "打印活动文档", "打印"},
        {res::ID_FILE_PRINT_PREVIEW, false, "显示整页", "打印预览"},
        {res::ID_FILE_PRINT_SETUP, true, "改变打印机及打印选项", "打印设置"},
        {res::ID_APP_EXIT, true, "退出应用程序；提示保存文档", "退出"},
        {res::ID_EDIT_COPY, false, "复制被选对象并将其置于剪贴板上", "复制"},
        {res::ID_VIEW_TOOLBAR, true, "显示或隐藏工具栏", "显隐工具栏"},
        {res::ID_VIEW_STATUS_BAR, true, "显示或隐藏状态栏", "显隐状态栏"},
        {res::ID_APP_ABOUT, true, "显示程序信息，版本号和版权", "关于"},
        {res::ID_EDIT_FIND, true, "在表中查找指定的文本", "查找"},
        {res::ID_EDIT_REPEAT, true, "查找下一处指定的文本", "查找下一个"},
        {res::ID_VIEW_DETAILS, true, "显示或隐藏详细信息窗口：时间图表和各项分析表", "详细信息"},
        // Enabled once a period is selected on the chart, and while a filter is on.
        {res::ID_FILTER_PERIOD, false, "重新分析日志，只统计时间图表上选定的时段", "按时段分析"},
        {res::ID_FILTER_CLEAR, false, "清除筛选条件，重新分析日志的全部行", "清除筛选"},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.nId);
        // GetCommand finds the action by its resource identifier; the null check has to be fatal
        // because the lines after it read through the pointer.
        QAction* pAction = pApp->GetMainWnd()->GetCommand(command.nId);
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(pAction->isEnabled(), command.bEnabled);
        EXPECT_EQ(ToBytes(pAction->statusTip()), command.pszPrompt);
        EXPECT_EQ(ToBytes(pAction->toolTip()), command.pszTip);
    }
}

// Answers the modal dialogs that a command opens, in turn: an answer takes the active modal
// widget when it is its dialog (false when it is not there yet: asked again on the next pass of
// the dialog's event loop). The posted calls end with the object.
class CDialogAnswers {
public:
    using Answer = std::function<bool(QWidget*)>;
    // Arms the first call at once. The object has to exist before the command that opens the
    // dialog is triggered, since that call does not return until the dialog has closed.
    explicit CDialogAnswers(std::vector<Answer> answers) : m_answers(std::move(answers)) { Post(); }
    // True once every answer has been taken, so a dialog that did not appear leaves it false. With
    // no answers it is true from the start.
    bool Done() const { return m_nNext >= m_answers.size(); }

private:
    // Arms one zero-delay timer, which fires on the next pass of whatever event loop is running, a
    // dialog's own loop included. It arms itself again after each pass until the answers run out.
    // With two answers, a pass that closes the file dialog moves m_nNext from 0 to 1, and later
    // passes offer the modal widget to answer 1 until it returns true.
    void Post() {
        if (Done()) return;
        QTimer::singleShot(0, &m_context, [this] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal != nullptr && m_answers[m_nNext](pModal)) ++m_nNext;
            Post();
        });
    }

    // Context object of the timers: Qt drops a pending single shot when its context is destroyed,
    // so the lambda, which uses this, cannot run after the object has gone.
    QObject m_context;
    std::vector<Answer> m_answers;
    // Index of the answer waiting for its dialog. It moves on only when that answer returns true,
    // which keeps the answers in order.
    std::size_t m_nNext = 0;
};

// File Save to Database: the file and the label asked, the finished run saved; the report of
// the database is the report of the log. The same log again is refused with the store's words.
TEST_F(MainWindowTest, SaveToDatabaseStoresTheFinishedRunAndRefusesItTwice) {
    const std::string strLog = FixturePath("window.log");
    auto pApp = Start({});
    QAction* pSave = pApp->GetMainWnd()->GetCommand(res::ID_FILE_SAVE_DB);
    EXPECT_FALSE(pSave->isEnabled());
    // While a run goes, and after it until its tables have come: disabled.
    {
        // A log that has no end until Finish is called, which holds the run in progress while the
        // command's state is checked.
        CFifoLog fifo;
        ASSERT_TRUE(pApp->OpenDocumentFile(fifo.Path()));
        fifo.Write("10.0.0.1 - - [10/Oct/2012:13:55:36 +0800] \"GET / HTTP/1.1\" 200 5\n");
        // Gives a state change already posted by the run the chance to arrive; without this the
        // check could pass merely because nothing had been delivered yet.
        QCoreApplication::processEvents();
        EXPECT_FALSE(pSave->isEnabled());
        fifo.Finish();
        FinishRun(*pApp->GetDocument());
        // The run's tables may come before its thread has ended: the state is read again when
        // the File menu opens, as a user would open it.
        Q_EMIT pApp->GetMainWnd()->FileMenu()->aboutToShow();
        EXPECT_TRUE(pSave->isEnabled());
    }
    ASSERT_TRUE(pApp->OpenDocumentFile(strLog));
    FinishRun(*pApp->GetDocument());
    Q_EMIT pApp->GetMainWnd()->FileMenu()->aboutToShow();
    ASSERT_TRUE(pSave->isEnabled());

    QTemporaryDir dir;
    const QString strDb = dir.filePath(QStringLiteral("runs.db"));
    // Builds a new list on each call, because CDialogAnswers takes its answers over and the save
    // is tried twice. The order is that of the dialogs: first the file, then the label. The first
    // answer refers to strDb, which therefore has to outlive the list.
    const auto fileAndLabel = [&] {
        return std::vector<std::function<bool(QWidget*)>>{
            [&](QWidget* pModal) {
                auto* pDialog = qobject_cast<QFileDialog*>(pModal);
                if (pDialog == nullptr) return false;
                pDialog->selectFile(strDb);
                // QFileDialog's own accept() is protected: the dialog's, which it overrides.
                static_cast<QDialog*>(pDialog)->accept();
                return true;
            },
            [](QWidget* pModal) {
                auto* pDialog = qobject_cast<QInputDialog*>(pModal);
                if (pDialog == nullptr) return false;
                pDialog->setTextValue(QStringLiteral("web1"));
                pDialog->accept();
                return true;
            }};
    };
    {
        // Scoped to a single trigger, so that no timer of this object is left to meet the dialogs
        // of the next save.
        const CDialogAnswers answers(fileAndLabel());
        pSave->trigger();
        EXPECT_TRUE(answers.Done());
    }

    // Runs the executable to its end and returns what it wrote to standard output; the -1 waits
    // without a time limit.
    const auto run = [](const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(QUELBRIN_EXECUTABLE), args);
        process.waitForFinished(-1);
        return process.readAllStandardOutput().toStdString();
    };
    const std::string strFrom =
        run({QStringLiteral("--report"), QStringLiteral("--tsv"), QStringLiteral("--from"), strDb});
    // Gathers the lines of the database report that do not begin with "run", each with its line
    // feed put back, so that they can be compared with the plain report of the log, which knows
    // nothing of saved runs.
    std::string strTables;
    std::istringstream in(strFrom);
    int nRuns = 0;
    for (std::string strLine; std::getline(in, strLine);) {
        // Counts with the tab included, so that only the records of type "run" are taken as saved
        // runs. The filter below matches the bare prefix and would also drop a longer type that
        // begins with the same three letters.
        if (strLine.starts_with("run\t")) {
            ++nRuns;
            EXPECT_NE(strLine.find("\tweb1\t"), std::string::npos) << strLine;
        }
        if (!strLine.starts_with("run")) strTables += strLine + "\n";
    }
    EXPECT_EQ(nRuns, 1);
    EXPECT_EQ(strTables, run({QStringLiteral("--report"), QStringLiteral("--tsv"),
                              QString::fromStdString(strLog)}));

    // The same log again: refused, said in a message box with the store's words.
    QString strMessage;
    // The refusal comes after the same two questions, so a third answer for the message box is
    // appended. Done is then true only if all three dialogs appeared, in this order.
    auto answers = fileAndLabel();
    answers.emplace_back([&strMessage](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        if (pBox == nullptr) return false;
        strMessage = pBox->text();
        pBox->accept();
        return true;
    });
    {
        const CDialogAnswers answered(std::move(answers));
        pSave->trigger();
        EXPECT_TRUE(answered.Done());
    }
    EXPECT_TRUE(strMessage.contains(QStringLiteral("is saved already (run 1")))
        << ToBytes(strMessage);
    // Compares the whole output, the "run" lines included: a refused save must leave the number of
    // runs and their tables as they were.
    EXPECT_EQ(
        run({QStringLiteral("--report"), QStringLiteral("--tsv"), QStringLiteral("--from"), strDb}),
        strFrom);
}

// A save that meets another program's save to the same file waits for it off the GUI thread;
// after a moment a dialog says that it goes on and offers to stop it. Stopped, it saves nothing
// and says nothing more; left to wait, it saves the run once the other program is done.
TEST_F(MainWindowTest, ASaveThatWaitsForAnotherProgramsSaveCanBeStopped) {
    auto pApp = Start({});
    ASSERT_TRUE(pApp->OpenDocumentFile(FixturePath("window.log")));
    FinishRun(*pApp->GetDocument());
    QTemporaryDir dir;
    const std::string strDb = ToBytes(dir.filePath(QStringLiteral("runs.db")));
    sqlite3* pOther = nullptr;  // the other program, in the middle of its save
    ASSERT_EQ(sqlite3_open(strDb.c_str(), &pOther), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything. A second writer
    // has to wait for it, while runsSaved can still read.
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Counts the saved runs over a read-only connection of its own. It returns -1 when the query
    // cannot be prepared, as in a database that has no such table yet, so a count of 0 or less
    // means that nothing was saved.
    const auto runsSaved = [&] {
        sqlite3* pDb = nullptr;
        sqlite3_open_v2(strDb.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* pStmt = nullptr;
        int nRuns = -1;  // no table of runs yet
        if (sqlite3_prepare_v2(pDb, "SELECT count(*) FROM run", -1, &pStmt, nullptr) == SQLITE_OK &&
            sqlite3_step(pStmt) == SQLITE_ROW)
            nRuns = sqlite3_column_int(pStmt, 0);
        sqlite3_finalize(pStmt);
        sqlite3_close(pDb);
        return nRuns;
    };
    // The order matters: the stopped save leaves the other program's lock in place for the second
    // pass, which releases it. The other way round, the save to be stopped would find no lock to
    // wait for.
    for (const bool bStop : {true, false}) {
        SCOPED_TRACE(bStop ? "stopped" : "waited for");
        const CDialogAnswers answers({[&](QWidget* pModal) {
            auto* pProgress = qobject_cast<QProgressDialog*>(pModal);
            if (pProgress == nullptr) return false;
            if (bStop) {
                QPushButton* pStop = pProgress->findChild<QPushButton*>();
                // False asks for another pass, the same as when the dialog itself is not there
                // yet.
                if (pStop == nullptr) return false;
                EXPECT_EQ(pStop->text(), QStringLiteral("停止"));
                pStop->click();
            } else {
                // Releases the write lock from inside the progress dialog's event loop. This works
                // because the waiting save is on another thread and the GUI thread is free to run
                // the answer.
                sqlite3_exec(pOther, "COMMIT", nullptr, nullptr, nullptr);
            }
            return true;
        }});
        // An empty text means no error, and a stopped save gives it too. That is why the runs in
        // the file are counted as well.
        EXPECT_EQ(pApp->SaveToDatabase(strDb, "web1"), "");
        EXPECT_TRUE(answers.Done());
        if (bStop) {
            EXPECT_LE(runsSaved(), 0);
        }
    }
    sqlite3_close(pOther);
    // One run after two attempts: the second save went through and the stopped one left nothing
    // behind.
    EXPECT_EQ(runsSaved(), 1);
}

// File Export writes the page the report command writes for the same log, in the report's
// order whatever column the window's tables were last sorted by.
TEST_F(MainWindowTest, ExportWritesThePageOfTheReportCommand) {
    const std::string strLog = FixturePath("window.log");
    auto pApp = Start({});
    // Every panel, as the report command computes them for its page: runs compute them while
    // the details window is shown.
    pApp->GetMainWnd()->GetCommand(res::ID_VIEW_DETAILS)->trigger();
    ASSERT_TRUE(pApp->OpenDocumentFile(strLog));
    FinishRun(*pApp->GetDocument());
    // Lets posted updates reach the window's tables before the sort below.
    QCoreApplication::processEvents();
    // Emits the header's own signal, which stands for a click on the first column.
    emit pApp->GetView()->HostTable()->horizontalHeader()->sectionClicked(0);
    QTemporaryDir dir;
    const std::string strPage = ToBytes(dir.filePath(QStringLiteral("window.html")));
    ASSERT_TRUE(pApp->ExportPage(strPage));

    const QString strReportPage = dir.filePath(QStringLiteral("report.html"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(QUELBRIN_EXECUTABLE),
                                {QStringLiteral("--report"), QStringLiteral("--html"),
                                 strReportPage, QString::fromStdString(strLog)}),
              0);
    // Gives an empty array for a file that cannot be opened. Two unreadable files would compare
    // equal, so the check for the page's first bytes has to stand beside the comparison.
    const auto read = [](const QString& strFile) {
        QFile file(strFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray page = read(QString::fromStdString(strPage));
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
    EXPECT_EQ(page, read(strReportPage));

    // A page that cannot be written is refused, and nothing is left.
    const std::string strMissing = ToBytes(dir.filePath(QStringLiteral("none/window.html")));
    EXPECT_FALSE(pApp->ExportPage(strMissing));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(strMissing)));
}

TEST_F(MainWindowTest, CtrlNStartsANewDocument) {
    auto pApp = Start({FixturePath("window.log")});
    FinishRun(*pApp->GetDocument());
    ASSERT_EQ(Requests(*pApp), "8");
    CMainFrame* pFrame = pApp->GetMainWnd();
    // Qt matches a shortcut only against the active window, so the frame has to be made active
    // before the key is sent.
    QApplication::setActiveWindow(pFrame);
    QTest::keyClick(pFrame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Requests(*pApp), "0");
    EXPECT_EQ(pApp->GetDocument()->GetPathName(), "");
}

TEST_F(MainWindowTest, ToolbarHoldsTheButtonsInOrderWithTheMenusEnabledStates) {
    auto pApp = Start({});
    QToolBar* pToolBar = pApp->GetMainWnd()->m_pToolBar;
    QList<int> ids;
    // Turns the bar into a list of command identifiers, with -1 for a separator, so that order and
    // grouping are checked in one comparison.
    for (QAction* pAction : pToolBar->actions())
        ids << (pAction->isSeparator() ? -1 : pAction->data().toInt());
    const QList<int> expected = {res::ID_FILE_NEW,
                                 res::ID_FILE_OPEN,
                                 -1,
                                 res::ID_EDIT_COPY,
                                 -1,
                                 res::ID_FILE_PRINT,
                                 -1,
                                 res::ID_VIEW_DETAILS,
                                 -1,
                                 res::ID_APP_ABOUT};
    EXPECT_EQ(ids, expected);
    for (QAction* pAction : pToolBar->actions()) {
        if (pAction->isSeparator()) continue;
        // The button that the tool bar made for the action: its own enabled state is compared,
        // since that is what the user sees.
        QWidget* pButton = pToolBar->widgetForAction(pAction);
        EXPECT_EQ(pButton->isEnabled(), pAction->isEnabled()) << pAction->data().toInt();
        EXPECT_FALSE(pAction->icon().isNull());
    }
}

TEST_F(MainWindowTest, StatusBarShowsTheHighlightedCommandsPromptThenReady) {
    auto pApp = Start({});
    CMainFrame* pFrame = pApp->GetMainWnd();
    // Sends the frame the same status tip event that pointing at the menu item would, without
    // opening a menu.
    pFrame->GetCommand(res::ID_FILE_OPEN)->showStatusText(pFrame);
    EXPECT_EQ(ToBytes(pFrame->m_pStatusBar->currentMessage()), "打开一个现有文档");
    EXPECT_FALSE(pFrame->m_pMessagePane->isVisible());
    // A temporary message hides the status bar's normal widgets, the pane among them, and clearing
    // it brings them back. The pane's text itself is not changed by either step.
    pFrame->m_pStatusBar->clearMessage();
    EXPECT_TRUE(pFrame->m_pMessagePane->isVisible());
    EXPECT_EQ(ToBytes(pFrame->m_pMessagePane->text()), "就绪");
}

TEST_F(MainWindowTest, PrintSetupChoosesPrinterAndOptionsOnOnePrinterForTheWholeSession) {
    auto pApp = Start({});
    std::vector<QString> seenClasses;
    std::vector<QPrinter*> seenPrinters;
    // Two rounds, because a single dialog cannot show whether the printer is kept: both have to
    // work on the same QPrinter object for a choice made in one to be there in the next.
    for (int nTime = 0; nTime < 2; ++nTime) {
        // The dialog is modal: look at it and close it from inside its own event loop.
        QTimer::singleShot(0, [&] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal == nullptr) return;
            seenClasses.push_back(QString::fromLatin1(pModal->metaObject()->className()));
            if (auto* pPrint = qobject_cast<QPrintDialog*>(pModal))
                seenPrinters.push_back(pPrint->printer());
            // Ends the dialog's event loop, so that the trigger below returns and the next round
            // can start.
            pModal->close();
        });
        pApp->GetMainWnd()->GetCommand(res::ID_FILE_PRINT_SETUP)->trigger();
    }
    EXPECT_EQ(seenClasses, std::vector<QString>(2, QStringLiteral("QPrintDialog")));
    // Fatal, since the next line indexes both entries. A dialog of another class adds its name but
    // no printer, and would leave this list short.
    ASSERT_EQ(seenPrinters.size(), 2U);
    EXPECT_EQ(seenPrinters[0], seenPrinters[1]);
}

TEST_F(MainWindowTest, BarsOfferNoContextMenuOnlyTheViewMenuSwitchesThem) {
    auto pApp = Start({});
    CMainFrame* pFrame = pApp->GetMainWnd();
    for (QWidget* pBar :
         {static_cast<QWidget*>(pFrame->m_pToolBar), static_cast<QWidget*>(pFrame->menuBar())}) {
        SCOPED_TRACE(pBar->metaObject()->className());
        QString strPopup;
        // A menu would be modal: note it and close it from inside its own event loop.
        QTimer::singleShot(0, [&strPopup] {
            if (QWidget* pPopup = QApplication::activePopupWidget()) {
                strPopup = QString::fromLatin1(pPopup->metaObject()->className());
                pPopup->close();
            }
        });
        // Four pixels in from the right edge at half height: a bar of 600 by 24 gives (596, 12),
        // inside the bar but away from its first entries.
        const QPoint at(pBar->width() - 4, pBar->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pBar->mapToGlobal(at));
        QApplication::sendEvent(pBar, &event);
        // Runs the timer here even when no menu has opened. It refers to strPopup, which ends with
        // this pass of the loop, so it must not be left pending.
        QCoreApplication::processEvents();
        EXPECT_EQ(strPopup, QString());
        EXPECT_TRUE(pFrame->m_pToolBar->isVisible());
        EXPECT_TRUE(pFrame->GetCommand(res::ID_VIEW_TOOLBAR)->isChecked());
    }
}

TEST_F(MainWindowTest, ToolbarAndStatusBarCommandsHideAndShowTheirBarsWithACheckMark) {
    auto pApp = Start({});
    CMainFrame* pFrame = pApp->GetMainWnd();
    const std::pair<int, QWidget*> bars[] = {{res::ID_VIEW_TOOLBAR, pFrame->m_pToolBar},
                                             {res::ID_VIEW_STATUS_BAR, pFrame->m_pStatusBar}};
    for (const auto& [nId, pBar] : bars) {
        QAction* pAction = pFrame->GetCommand(nId);
        // Both bars start visible and checked, which fixes the direction of the toggles: the first
        // trigger hides the bar and the second shows it again.
        ASSERT_TRUE(pAction->isChecked());
        pAction->trigger();
        EXPECT_FALSE(pBar->isVisible());
        EXPECT_FALSE(pAction->isChecked());
        pAction->trigger();
        EXPECT_TRUE(pBar->isVisible());
        EXPECT_TRUE(pAction->isChecked());
    }
}

TEST_F(MainWindowTest, CommandLineFileIsOpenedAndAnalysedAtOnce) {
    auto pApp = Start({FixturePath("window.log")});
    // The path is in place as soon as Start returns, before the run has ended.
    EXPECT_EQ(pApp->GetDocument()->GetPathName(), FixturePath("window.log"));
    FinishRun(*pApp->GetDocument());
    EXPECT_EQ(Requests(*pApp), "8");
    EXPECT_EQ(pApp->GetView()->HostTable()->model()->rowCount(), 5);
    // The caption is the same as in an empty window: opening a file does not add its name.
    EXPECT_EQ(pApp->GetMainWnd()->windowTitle(), QStringLiteral("Quelbrin"));
}

TEST_F(MainWindowTest, CommandLineOptionsEndAtDoubleDashAndUnknownOnesAreIgnored) {
    QTemporaryDir dir;
    // A file name that begins with a dash would be read as an option if no "--" came before it.
    const std::string strDashed = (dir.path() + QStringLiteral("/-x.log")).toStdString();
    std::filesystem::copy_file(FixturePath("window.log"), strDashed);
    const std::filesystem::path oldCwd = std::filesystem::current_path();
    // The argument must itself begin with the dash, which a full path does not, so the file is
    // named relative to the working directory.
    std::filesystem::current_path(dir.path().toStdString());
    auto pApp = Start({"--no-such-option", "--", "-x.log"});
    FinishRun(*pApp->GetDocument());
    // Put back only after the run has ended, since the document knows its log by a relative name.
    // The directory belongs to the whole process, and later tests depend on it.
    std::filesystem::current_path(oldCwd);
    EXPECT_TRUE(m_pPrompts->vecWarnings.empty());
    EXPECT_EQ(pApp->GetDocument()->GetPathName(), "-x.log");
    EXPECT_EQ(Requests(*pApp), "8");
}

TEST_F(MainWindowTest, CommandLineFileThatCannotBeOpenedFailsStartUpWithTheMessage) {
    // The false makes Start expect InitInstance to fail.
    auto pApp = Start({FixturePath("missing.log")}, false);
    ASSERT_EQ(m_pPrompts->vecWarnings.size(), 1U);
    const std::string& strWarning = m_pPrompts->vecWarnings.front();
    // With a start position of 0, rfind can match only at the beginning, so this asks whether the
    // warning starts with the general message. The specific reason is looked for separately.
    EXPECT_EQ(strWarning.rfind(res::kOpenFailed, 0), 0U);
    EXPECT_NE(strWarning.find("没有找到"), std::string::npos);
}

TEST_F(MainWindowTest, ClosingWhileARunIsInProgressAsksAndNoKeepsTheRun) {
    // Declared before the application, so it is destroyed after it: the FIFO still exists while
    // the application is being taken down.
    CFifoLog log;
    auto pApp = Start({log.Path()});
    ASSERT_TRUE(pApp->GetDocument()->IsAnalysisRunning());

    m_pPrompts->bAnswerYes = false;
    // close() returns false when the window has refused the close event, which is what answering
    // no has to lead to.
    EXPECT_FALSE(pApp->GetMainWnd()->close());
    ASSERT_EQ(m_pPrompts->vecQuestions.size(), 1U);
    EXPECT_EQ(m_pPrompts->vecQuestions.front(), res::kCloseWhileRunning);
    EXPECT_TRUE(pApp->GetMainWnd()->isVisible());
    EXPECT_TRUE(pApp->GetDocument()->IsAnalysisRunning());

    m_pPrompts->bAnswerYes = true;
    EXPECT_TRUE(pApp->GetMainWnd()->close());
    EXPECT_FALSE(pApp->GetMainWnd()->isVisible());
    // The close stopped the run: it ends, stopped, though its log never ends. (The close waits
    // for it only so long; the test waits for it to end, however slow the machine.)
    EXPECT_EQ(pApp->GetDocument()->m_pAnalyzeThread->Join(), 0U);
}

// File New, File Open and Close answer at once whatever the run is reading: a FIFO that nobody
// opens for writing, an endless stream without a line feed, a file that is one line of many GB.
// New and Close stop the run: it ends, stopped, though none of these inputs ends (they wait for
// it only so long; the test waits for it to end, however slow the machine).
TEST_F(MainWindowTest, NewOpenAndCloseAnswerDuringARunOnAnyInput) {
    QTemporaryDir dir;
    const std::string strUnopened = dir.path().toStdString() + "/unopened";
    // Opening a FIFO for reading blocks until somebody opens it for writing, so this run is held
    // up before it has read a single byte.
    ASSERT_EQ(::mkfifo(strUnopened.c_str(), 0600), 0);
    const std::string strHuge = dir.path().toStdString() + "/one-line.log";
    std::ofstream(strHuge, std::ios::binary) << "x";
    // Extends the one-byte file to 32 << 30, that is 34,359,738,368 bytes. The added part reads as
    // zeros, so there is no line feed in it and the file is a single line.
    std::filesystem::resize_file(strHuge, std::uintmax_t{32} << 30);  // sparse: no disk used
    const std::string strOther = FixturePath("window.log");
    for (const std::string& strPath : {strUnopened, std::string("/dev/zero"), strHuge}) {
        SCOPED_TRACE(strPath);
        auto pApp = Start({strPath});
        ASSERT_TRUE(pApp->GetDocument()->IsAnalysisRunning());
        // A second open during a run is turned down with false, and the run goes on.
        EXPECT_FALSE(pApp->OpenDocumentFile(strOther));
        pApp->OnFileNew();
        EXPECT_EQ(pApp->GetDocument()->m_pAnalyzeThread->Join(), 0U);
        // The thread has ended, but what it posted to the window has still to be handled before
        // the counter is read.
        FinishRun(*pApp->GetDocument());
        EXPECT_EQ(Requests(*pApp), "0");

        // Starts the same input again after File New, so that Close also meets a run in progress.
        ASSERT_TRUE(pApp->OpenDocumentFile(strPath));
        ASSERT_TRUE(pApp->GetDocument()->IsAnalysisRunning());
        m_pPrompts->bAnswerYes = true;
        EXPECT_TRUE(pApp->GetMainWnd()->close());
        EXPECT_EQ(pApp->GetDocument()->m_pAnalyzeThread->Join(), 0U);
    }
}

TEST_F(MainWindowTest, ClosingAfterARunAsksNothing) {
    auto pApp = Start({FixturePath("window.log")});
    FinishRun(*pApp->GetDocument());
    EXPECT_TRUE(pApp->GetMainWnd()->close());
    EXPECT_TRUE(m_pPrompts->vecQuestions.empty());
}

TEST_F(MainWindowTest, RecentFilesSurviveARestartNewestFirst) {
    const std::string strFirst = FixturePath("window.log");
    const std::string strSecond = std::string(QUELBRIN_SOURCE_DIR) + "/tests/golden/basic.log";
    {
        // The first application lives in a block of its own: it has saved its list and is gone
        // before the second one starts and reads the settings.
        auto pApp = Start({});
        ASSERT_TRUE(pApp->OpenDocumentFile(strFirst));
        FinishRun(*pApp->GetDocument());
        ASSERT_TRUE(pApp->OpenDocumentFile(strSecond));
        FinishRun(*pApp->GetDocument());
        pApp->ExitInstance();
    }
    auto pApp = Start({});
    ASSERT_EQ(pApp->GetRecentFiles().GetSize(), 2);
    EXPECT_EQ(pApp->GetRecentFiles()[0], strSecond);
    EXPECT_EQ(pApp->GetRecentFiles()[1], strFirst);
    const QList<QAction*> items = pApp->GetMainWnd()->RecentFileActions();
    ASSERT_EQ(items.size(), 2);
    // The ampersand makes the digit the entry's access key, so the newest file is chosen with 1
    // and the one before it with 2.
    EXPECT_TRUE(items[0]->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(items[0]->text().endsWith(QStringLiteral("basic.log")));
    EXPECT_TRUE(items[1]->text().startsWith(QStringLiteral("&2 ")));
    EXPECT_TRUE(items[1]->text().endsWith(QStringLiteral("window.log")));
    // The stored order is the same as the one shown: File1 holds the newest path.
    QSettings settings("Quelbrin", "Quelbrin");
    EXPECT_EQ(settings.value("Recent File List/File1").toString().toStdString(), strSecond);
    EXPECT_EQ(settings.value("Recent File List/File2").toString().toStdString(), strFirst);

    // A recent entry opens its file like File Open.
    items[1]->trigger();
    EXPECT_EQ(pApp->GetDocument()->GetPathName(), strFirst);
    FinishRun(*pApp->GetDocument());
    EXPECT_EQ(Requests(*pApp), "8");
    // Opening an older entry brings it to the front of the list.
    EXPECT_EQ(pApp->GetRecentFiles()[0], strFirst);
}

TEST_F(MainWindowTest, ARecentEntryRefusedDuringARunStaysAndOneThatCannotOpenGoes) {
    QTemporaryDir dir;
    const std::string strLog = (dir.path() + QStringLiteral("/gone.log")).toStdString();
    std::filesystem::copy_file(FixturePath("window.log"), strLog);
    {
        auto pApp = Start({});
        ASSERT_TRUE(pApp->OpenDocumentFile(strLog));
        FinishRun(*pApp->GetDocument());
        pApp->ExitInstance();
    }
    CFifoLog log;
    auto pApp = Start({log.Path()});
    ASSERT_TRUE(pApp->GetDocument()->IsAnalysisRunning());
    // The FIFO named on the command line has entered the list although its run is still going. It
    // is the newest entry and pushes the earlier log to index 1, which the triggers below rely on.
    ASSERT_EQ(pApp->GetRecentFiles().GetSize(), 2);
    ASSERT_EQ(pApp->GetRecentFiles()[1], strLog);

    // Refused, silently, while the run goes on; the entry stays, in the menu and the settings.
    pApp->GetMainWnd()->RecentFileActions()[1]->trigger();
    EXPECT_EQ(pApp->GetDocument()->GetPathName(), log.Path());
    EXPECT_TRUE(m_pPrompts->vecWarnings.empty());
    ASSERT_EQ(pApp->GetRecentFiles().GetSize(), 2);
    EXPECT_EQ(pApp->GetRecentFiles()[1], strLog);
    EXPECT_EQ(pApp->GetMainWnd()->RecentFileActions().size(), 2);
    // Read through a new QSettings object, so that the stored value is checked and not just the
    // list in memory.
    EXPECT_EQ(QSettings("Quelbrin", "Quelbrin").value("Recent File List/File2").toString(),
              QString::fromStdString(strLog));
    // The run has to be over before the next attempt; otherwise the entry would be refused because
    // of the run, and the missing file would not be noticed.
    log.Finish();
    FinishRun(*pApp->GetDocument());

    // A file that is gone cannot open: its entry goes, with the message.
    std::filesystem::remove(strLog);
    pApp->GetMainWnd()->RecentFileActions()[1]->trigger();
    ASSERT_EQ(m_pPrompts->vecWarnings.size(), 1U);
    EXPECT_NE(m_pPrompts->vecWarnings.front().find("没有找到"), std::string::npos);
    ASSERT_EQ(pApp->GetRecentFiles().GetSize(), 1);
    EXPECT_EQ(pApp->GetRecentFiles()[0], log.Path());
    // The list has shrunk from two entries to one, so the second key has to go too, or the next
    // start would bring the entry back.
    EXPECT_FALSE(QSettings("Quelbrin", "Quelbrin").contains("Recent File List/File2"));
}

TEST_F(MainWindowTest, AFileNameThatIsNotUtf8OpensFromTheCommandLineAndFromTheRecentList) {
#if defined(__SANITIZE_THREAD__)
    // QProcess starts its child with a clone that shares this process's memory until the exec;
    // the thread sanitizer cannot follow that and reports races in whatever runs after it.
    GTEST_SKIP() << "not a threading test, and its child process confuses the thread sanitizer";
#endif
    QTemporaryDir dir;
    // The bytes ff and fe do not occur in valid UTF-8, so this name cannot pass through a
    // conversion to Unicode text and back by that encoding unharmed. The full stop ends the second
    // escape, as it is not a hexadecimal digit.
    const std::string strLog = dir.path().toStdString() + "/odd\xff\xfe.log";
    std::filesystem::copy_file(FixturePath("window.log"), strLog);
    // The program, as a shell starts it with the name's bytes, saving its settings where this
    // test reads them.
    const QString strSettings = QSettings("Quelbrin", "Quelbrin").fileName();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the last path component twice gives the directory that holds the organisation's
    // folder: /c/Quelbrin/Quelbrin.conf becomes /c/Quelbrin and then /c. The child then finds its
    // settings at the same place as this process.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QFileInfo(QFileInfo(strSettings).path()).path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    // The shell makes the name, because QProcess takes its arguments as Unicode text. printf turns
    // the octal 377 and 376 into the bytes ff and fe, $0 is the executable and $1 the folder. The
    // exec puts the program in the shell's place, so the exit code and a kill concern the program
    // itself.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" --screenshot \"$1/shot.png\" "
                                  "\"$1/odd$(printf '\\377\\376').log\""),
                   QStringLiteral(QUELBRIN_EXECUTABLE), dir.path()});
    const bool bFinished = process.waitForFinished(30000);
    // A program still waiting is ended before the assertion leaves the test.
    if (!bFinished) process.kill();
    ASSERT_TRUE(bFinished) << "the window waits, most likely on a message box";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/shot.png")));

    // A second application, in this process, reads the list that the child saved; the path has to
    // come back byte for byte.
    auto pApp = Start({});
    ASSERT_EQ(pApp->GetRecentFiles().GetSize(), 1);
    EXPECT_EQ(pApp->GetRecentFiles()[0], strLog);
    pApp->GetMainWnd()->RecentFileActions().front()->trigger();
    EXPECT_TRUE(m_pPrompts->vecWarnings.empty());
    EXPECT_EQ(pApp->GetDocument()->GetPathName(), strLog);
    FinishRun(*pApp->GetDocument());
    EXPECT_EQ(Requests(*pApp), "8");
}

TEST_F(MainWindowTest, EmptyRecentListShowsTheGreyedPlaceholder) {
    auto pApp = Start({});
    EXPECT_TRUE(pApp->GetMainWnd()->RecentFileActions().isEmpty());
    QMenu* pFile = pApp->GetMainWnd()->menuBar()->actions().front()->menu();
    const QList<QAction*> items = pFile->actions();
    // Looks the placeholder up by its text, so the test does not depend on its position in the
    // menu.
    const auto it = std::find_if(items.begin(), items.end(), [](QAction* p) {
        return p->text() == QStringLiteral("最近文件");
    });
    ASSERT_NE(it, items.end());
    EXPECT_TRUE((*it)->isVisible());
    EXPECT_FALSE((*it)->isEnabled());
}

// Drags `data` onto the middle of the frame and, when the frame takes it, drops it there; true
// when the drop was taken. The posted open runs before this returns.
bool DragAndDrop(CMainFrame& frame, const QMimeData& data) {
    const QPoint at = frame.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that a true afterwards can come only from the frame's handling of the
    // event. The same holds for the drop.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&frame, &enter);
    // As in a real drag, a target that refuses the enter event gets no drop.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(&frame, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

TEST_F(MainWindowTest, AFileDroppedOntoTheWindowOpensAsFileOpenWould) {
    // A compressed copy: the drop reaches the same reading as every other way of opening.
    QTemporaryDir dir;
    const std::string strGz = (dir.path() + QStringLiteral("/window.log.gz")).toStdString();
    // The paths stand in single quotes for the shell, and -c writes the compressed data to
    // standard output, which leaves the fixture as it is.
    ASSERT_EQ(std::system(("gzip -c '" + FixturePath("window.log") + "' >'" + strGz + "'").c_str()),
              0);
    auto pApp = Start({});
    CMainFrame& frame = *pApp->GetMainWnd();
    EXPECT_TRUE(frame.acceptDrops());

    QMimeData text;
    // Text without any address is refused at the enter event, before a drop is sent.
    text.setText(QStringLiteral("not a file"));
    EXPECT_FALSE(DragAndDrop(frame, text));
    // An address that is not a local file is refused as well, although it comes in the same form
    // as a dropped file.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/access.log"))});
    EXPECT_FALSE(DragAndDrop(frame, remote));

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(strGz))});
    ASSERT_TRUE(DragAndDrop(frame, files));
    EXPECT_EQ(pApp->GetDocument()->GetPathName(), strGz);
    FinishRun(*pApp->GetDocument());
    EXPECT_EQ(Requests(*pApp), "8");
    EXPECT_EQ(pApp->GetRecentFiles()[0], strGz);
    EXPECT_TRUE(m_pPrompts->vecWarnings.empty());

    // While a run is in progress the drop is refused, as File Open is.
    CFifoLog log;
    ASSERT_TRUE(pApp->OpenDocumentFile(log.Path()));
    ASSERT_TRUE(pApp->GetDocument()->IsAnalysisRunning());
    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(QString::fromStdString(FixturePath("window.log")))});
    // The result is left out of the test: what counts is that the document keeps the log it is
    // reading, whatever the events report.
    DragAndDrop(frame, again);
    EXPECT_EQ(pApp->GetDocument()->GetPathName(), log.Path());
    // Lets the run come to its natural end, so that the application is not destroyed in the middle
    // of it.
    log.Finish();
    FinishRun(*pApp->GetDocument());
}

TEST_F(MainWindowTest, OpeningTheOpenDocumentAgainThroughALinkStartsNoRun) {
    QTemporaryDir dir;
    const std::string strLink = (dir.path() + QStringLiteral("/link.log")).toStdString();
    std::filesystem::create_symlink(FixturePath("window.log"), strLink);
    auto pApp = Start({FixturePath("window.log")});
    FinishRun(*pApp->GetDocument());
    // The thread object identifies the run: finding the same one later shows that no new analysis
    // was started.
    const auto pFirstRun = pApp->GetDocument()->m_pAnalyzeThread;

    // True although nothing is started: the file asked for is the one already open, which counts
    // as success. The document keeps the name it was first opened by.
    EXPECT_TRUE(pApp->OpenDocumentFile(strLink));
    EXPECT_EQ(pApp->GetDocument()->m_pAnalyzeThread, pFirstRun);
    EXPECT_EQ(pApp->GetDocument()->GetPathName(), FixturePath("window.log"));

    // After File New the same file is analysed again.
    pApp->OnFileNew();
    EXPECT_EQ(Requests(*pApp), "0");
    EXPECT_TRUE(pApp->OpenDocumentFile(strLink));
    FinishRun(*pApp->GetDocument());
    EXPECT_NE(pApp->GetDocument()->m_pAnalyzeThread, pFirstRun);
    EXPECT_EQ(Requests(*pApp), "8");
}

TEST_F(MainWindowTest, FileOpenDialogOffersTheThreeFiltersLogFirst) {
    const auto pDialog = CLogAnalyzerApp::CreateFileOpenDialog(nullptr);
    EXPECT_EQ(ToBytes(pDialog->windowTitle()), "打开");
    EXPECT_EQ(pDialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(pDialog->acceptMode(), QFileDialog::AcceptOpen);
    // The name that Qt's own file dialog gives its filter box. A native dialog has no such child,
    // and the null check would then stop the test.
    auto* pTypes = pDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(pTypes, nullptr);
    QStringList shown;
    for (int i = 0; i < pTypes->count(); ++i) shown << pTypes->itemText(i);
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("日志文件(*.log)"), QStringLiteral("文本文件(*.txt)"),
                           QStringLiteral("所有文件(*.*)")}));
    EXPECT_EQ(pTypes->currentIndex(), 0);
}

TEST_F(MainWindowTest, FileOpenDialogsFiltersListTheFilesTheirNamesPromise) {
    QTemporaryDir dir;
    // Chosen for the borders between the filters: access_log has no dot at all, and c.log.1
    // contains ".log" but does not end in it, so both belong under the third filter alone.
    const char* kFiles[] = {"access_log", "a.log", "b.txt", "c.log.1"};
    for (const char* pszName : kFiles) std::ofstream(dir.path().toStdString() + "/" + pszName);
    const auto pDialog = CLogAnalyzerApp::CreateFileOpenDialog(nullptr);
    pDialog->setDirectory(dir.path());
    auto* pList = pDialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(pList, nullptr);
    // Reads the rows that the view shows under its current folder. They are sorted because the
    // comparison is about which files appear and not about their order.
    const auto listed = [&] {
        QStringList names;
        const QAbstractItemModel* pModel = pList->model();
        for (int r = 0; r < pModel->rowCount(pList->rootIndex()); ++r)
            names << pModel->index(r, 0, pList->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    struct Case {
        // Position in the dialog's nameFilters: 0 for logs, 1 for texts, 2 for all files.
        int nFilter;
        QStringList expected;
    };
    const Case cases[] = {
        {0, {QStringLiteral("a.log")}},
        {1, {QStringLiteral("b.txt")}},
        {2,
         {QStringLiteral("a.log"), QStringLiteral("access_log"), QStringLiteral("b.txt"),
          QStringLiteral("c.log.1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFilter);
        pDialog->selectNameFilter(pDialog->nameFilters().at(c.nFilter));
        // The dialog lists the folder on a thread of its own.
        static_cast<void>(QTest::qWaitFor([&] { return listed() == c.expected; }, 5000));
        EXPECT_EQ(listed(), c.expected);
    }
}

TEST_F(MainWindowTest, AboutBoxShowsItsTextsAndClosesWithOk) {
    CAboutDlg dialog;
    EXPECT_EQ(ToBytes(dialog.windowTitle()), "关于Quelbrin");
    QStringList texts;
    for (QLabel* pLabel : dialog.findChildren<QLabel*>()) texts << pLabel->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Quelbrin 1.0 版")));
    auto* pLink = qobject_cast<QLabel*>(dialog.GetDlgItem(res::IDC_HOMEPAGE));
    ASSERT_NE(pLink, nullptr);
    EXPECT_TRUE(pLink->openExternalLinks());
    EXPECT_TRUE(pLink->text().contains(QStringLiteral(">quelbrin.example.org<")));
    EXPECT_TRUE(pLink->text().contains(QStringLiteral("href=\"https://quelbrin.example.org/\"")));
    // A label that shows a picture has no text, so an empty text among the labels is taken as the
    // icon.
    const bool bHasIcon =
        std::any_of(texts.begin(), texts.end(), [](const QString& s) { return s.isEmpty(); });
    EXPECT_TRUE(bHasIcon);

    auto* pOk = qobject_cast<QPushButton*>(dialog.GetDlgItem(res::IDOK));
    ASSERT_NE(pOk, nullptr);
    EXPECT_EQ(ToBytes(pOk->text()), "确定");
    EXPECT_TRUE(pOk->isDefault());
    // Shown without an event loop of its own, so the click is made directly and the outcome can be
    // read on the next line.
    dialog.show();
    pOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MainWindowTest, WithoutADisplayTheWindowCommandPointsToTheReport) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Removed along with the two display variables, since a platform named here, such as
    // offscreen, would let the window start without a display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUELBRIN_EXECUTABLE),
                  {QString::fromStdString(FixturePath("window.log"))});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    const QByteArray error = process.readAllStandardError();
    // One line feed means one line of message: the hint is given without other output around it.
    EXPECT_EQ(error.count('\n'), 1);
    EXPECT_TRUE(error.contains("--report"));
}

}  // namespace
}  // namespace quelbrin::test
