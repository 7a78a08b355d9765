// The window in English where the desktop's language is English, through the compiled .ts; in
// Chinese, the texts' own language, everywhere else.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenuBar>
#include <QSettings>

#include "WindowTestSupport.h"
#include "app/LogAnalyzerApp.h"
#include "app/MainFrame.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "ui/LogAnalyzerView.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"
#include "ui/Translations.h"

namespace quelbrin::test {
namespace {

// Covers the choice of language and its effect on the window: first PrefersEnglish is run over
// lists of desktop languages, then the same window texts are gathered before, during and after the
// life of a CEnglish object. The three passes run in that order because the last is compared with
// the first.
TEST(Translations, EnglishOnlyWhereTheDesktopsFirstLanguageIsEnglish) {
    struct Case {
        QStringList languages;
        bool bEnglish;
    };
    // The first entry alone decides: "en_GB" before "de-DE" gives English, "de-DE" before "en-US"
    // does not. Both separators are accepted, and an empty list means Chinese.
    const Case cases[] = {
        {{"en-US"}, true},
        {{"en"}, true},
        {{"en_GB", "de-DE"}, true},
        {{"de-DE", "en-US"}, false},
        {{"zh-CN"}, false},
        {{"C"}, false},
        {{}, false},
        {{"eo"}, false},
        {{"fr-FR"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrefersEnglish(c.languages), c.bEnglish) << c.languages.join(',').toStdString();
    }
}

TEST(Translations, TheWindowSpeaksEnglishWithTheEnglishInstalledAndChineseWithout) {
    QSettings("Quelbrin", "Quelbrin").clear();
    // Each call builds a new application, so its texts are made under the translation in force at
    // that moment.
    const auto shown = [] {
        CLogAnalyzerApp app;
        EXPECT_TRUE(app.InitInstance({}));
        QStringList texts;
        for (QAction* pMenu : app.GetMainWnd()->menuBar()->actions()) texts << pMenu->text();
        texts << app.GetMainWnd()->GetCommand(res::ID_EDIT_FIND)->text();
        texts << app.GetMainWnd()->m_pMessagePane->text();
        const QAbstractItemModel* pHosts = app.GetView()->HostTable()->model();
        texts << pHosts->headerData(0, Qt::Horizontal).toString();
        return texts;
    };
    const QStringList chinese = shown();
    // Seven texts: four menu titles, the find command, the message pane and the first host
    // column's header.
    EXPECT_EQ(chinese.mid(0, 7), (QStringList{"文件(&F)", "编辑(&E)", "查看(&V)", "帮助(&H)",
                                              "查找(&F)...", "就绪", "IP地址"}));
    {
        // The block bounds the translation's life; once it closes, a new window must be Chinese
        // again.
        const CEnglish english;
        ASSERT_TRUE(english.Loaded());
        const QStringList translated = shown();
        EXPECT_EQ(translated.mid(0, 7),
                  (QStringList{"&File", "&Edit", "&View", "&Help", "&Find...", "Ready", "Host"}));
        EXPECT_EQ(Tr(res::kLabelRequests), QStringLiteral("Requests:"));
    }
    EXPECT_EQ(shown(), chinese);
}

}  // namespace
}  // namespace quelbrin::test
