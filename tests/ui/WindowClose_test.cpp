// Closing the idle window: nothing left to write, so nothing waits on the disk. Writing the
// settings replaces their file and waits for the disk twice (its lock file, then the file); on a
// busy disk that took the close up to two seconds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSettings>

#include "WindowTestSupport.h"
#include "app/LogAnalyzerApp.h"
#include "app/MainFrame.h"
#include "engine/run/LogAnalyzerDoc.h"

namespace quelbrin::test {
namespace {

class WindowCloseTest : public testing::Test {
protected:
    WindowCloseTest() { QSettings("Quelbrin", "Quelbrin").clear(); }

    std::unique_ptr<CLogAnalyzerApp> Start(const std::vector<std::string>& args) {
        auto pApp = std::make_unique<CLogAnalyzerApp>();
        pApp->SetPrompts(m_pPrompts);
        EXPECT_TRUE(pApp->InitInstance(args));
        return pApp;
    }

    // Tells whether the settings file has been written since it was made. A write replaces the
    // file (a new file renamed over the old one); a second name for the old file keeps its inode
    // alive, so the settings name then leads to another inode, whatever the clock and however
    // many writes came.
    class CWriteWitness {
    public:
        CWriteWitness() : m_strFile(QSettings("Quelbrin", "Quelbrin").fileName().toStdString()) {
            m_strWitness = m_strFile + ".witness";
            ::unlink(m_strWitness.c_str());
            m_bLinked = ::link(m_strFile.c_str(), m_strWitness.c_str()) == 0;
        }
        ~CWriteWitness() { ::unlink(m_strWitness.c_str()); }
        CWriteWitness(const CWriteWitness&) = delete;
        CWriteWitness& operator=(const CWriteWitness&) = delete;

        bool IsLinked() const { return m_bLinked; }
        bool Written() const {
            struct stat file {};
            struct stat witness {};
            return ::stat(m_strFile.c_str(), &file) != 0 ||
                   ::stat(m_strWitness.c_str(), &witness) != 0 || file.st_ino != witness.st_ino;
        }

    private:
        std::string m_strFile;
        std::string m_strWitness;
        bool m_bLinked = false;
    };

    // As the program ends: the frame closes, the event loop returns, the application exits.
    static void CloseAndExit(std::unique_ptr<CLogAnalyzerApp>& pApp) {
        EXPECT_TRUE(pApp->GetMainWnd()->close());
        pApp->ExitInstance();
        pApp.reset();
    }

    std::shared_ptr<CScriptedPrompts> m_pPrompts = std::make_shared<CScriptedPrompts>();
};

TEST_F(WindowCloseTest, ClosingTheIdleWindowWritesNoSettings) {
    const std::string strLog = FixturePath("window.log");
    {
        // The open writes the new recent entry at once; the close has nothing left to write.
        auto pApp = Start({strLog});
        FinishRun(*pApp->GetDocument());
        const CWriteWitness witness;
        ASSERT_TRUE(witness.IsLinked());
        CloseAndExit(pApp);
        EXPECT_FALSE(witness.Written());
    }
    // Started without a log, idle, closed: the settings stay as they were, and still hold the
    // entry.
    const CWriteWitness witness;
    ASSERT_TRUE(witness.IsLinked());
    auto pApp = Start({});
    ASSERT_EQ(pApp->GetRecentFiles().GetSize(), 1);
    EXPECT_EQ(pApp->GetRecentFiles()[0], strLog);
    CloseAndExit(pApp);
    EXPECT_FALSE(witness.Written());
}

TEST_F(WindowCloseTest, OnlyAChangedRecentListIsWritten) {
    const std::string strFirst = FixturePath("window.log");
    const std::string strSecond =
        std::string(QUELBRIN_SOURCE_DIR) + "/tests/golden/basic.log";
    auto pApp = Start({strFirst});
    FinishRun(*pApp->GetDocument());
    {
        // The newest entry opened again: the list is the same.
        const CWriteWitness witness;
        ASSERT_TRUE(witness.IsLinked());
        pApp->OnFileNew();
        ASSERT_TRUE(pApp->OpenDocumentFile(strFirst));
        FinishRun(*pApp->GetDocument());
        EXPECT_FALSE(witness.Written());

        // Another file: a new entry on top, written at once.
        ASSERT_TRUE(pApp->OpenDocumentFile(strSecond));
        FinishRun(*pApp->GetDocument());
        EXPECT_TRUE(witness.Written());
    }
    CloseAndExit(pApp);

    pApp = Start({});
    ASSERT_EQ(pApp->GetRecentFiles().GetSize(), 2);
    EXPECT_EQ(pApp->GetRecentFiles()[0], strSecond);
    EXPECT_EQ(pApp->GetRecentFiles()[1], strFirst);
}

}  // namespace
}  // namespace quelbrin::test
