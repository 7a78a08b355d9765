// The window's texts shown whole in both of its languages: the form's labels, laid out around the
// Chinese texts, and the time chart's axis labels, whatever the font makes of the digits.
#include <gtest/gtest.h>

#include <QCategoryAxis>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <algorithm>
#include <memory>
#include <vector>

#include "WindowTestSupport.h"
#include "app/AboutDlg.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "res/FormTemplate.h"
#include "ui/DialogUnits.h"
#include "ui/LogAnalyzerView.h"
#include "ui/PanelTexts.h"
#include "ui/TimeChart.h"

namespace quelbrin::test {
namespace {

// Where a label's text is drawn: from its contents' left, as wide as the text.
QRect TextRect(const QLabel& label) {
    const QRect contents = label.contentsRect().translated(label.pos());
    return QRect(contents.left(), contents.top(),
                 QFontMetrics(label.font()).horizontalAdvance(label.text()), contents.height());
}

// Each label's text within its label and clear of the others' texts.
void ExpectWholeAndApart(const QList<QLabel*>& labels) {
    for (const QLabel* pLabel : labels) {
        SCOPED_TRACE(pLabel->text().toStdString());
        EXPECT_LE(QFontMetrics(pLabel->font()).horizontalAdvance(pLabel->text()),
                  pLabel->contentsRect().width());
        for (const QLabel* pOther : labels) {
            if (pOther != pLabel) {
                EXPECT_FALSE(TextRect(*pLabel).intersects(TextRect(*pOther)))
                    << "runs into " << pOther->text().toStdString();
            }
        }
    }
}

// Checks the form after a run on the sample log: every label's text within its label and clear
// of the others'. In Chinese every control also stays where the template puts it.
void CheckForm(bool bChinese) {
    const auto pDoc = CLogAnalyzerDoc::Create();
    CLogAnalyzerView view;
    pDoc->AddView(&view);
    pDoc->SetPrompts(std::make_shared<CScriptedPrompts>());
    pDoc->OnNewDocument();
    view.OnInitialUpdate();
    ASSERT_TRUE(pDoc->OnOpenDocuments({QUELBRIN_SOURCE_DIR "/res/sample/access.log"}));
    FinishRun(*pDoc);

    const QList<QLabel*> labels = view.widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(labels.size(), std::count_if(std::begin(res::kForm101), std::end(res::kForm101),
                                           [](const res::DialogControl& control) {
                                               return control.kind == res::ControlKind::kLabel;
                                           }));
    for (const QLabel* pLabel : labels) EXPECT_FALSE(pLabel->text().isEmpty());
    ExpectWholeAndApart(labels);
    if (bChinese) {
        const CDialogUnits units(view.widget()->font());
        for (const res::DialogControl& control : res::kForm101) {
            if (control.nId == res::IDC_STATIC) continue;
            EXPECT_EQ(view.GetDlgItem(control.nId)->geometry(),
                      units.MapRect(control.x, control.y, control.cx, control.cy))
                << control.nId;
        }
        for (const QLabel* pLabel : labels) {
            const auto* pControl =
                std::find_if(std::begin(res::kForm101), std::end(res::kForm101),
                             [&](const res::DialogControl& control) {
                                 return pLabel->text() == QString::fromUtf8(control.pszText);
                             });
            if (pControl == std::end(res::kForm101)) continue;
            EXPECT_EQ(pLabel->geometry(),
                      units.MapRect(pControl->x, pControl->y, pControl->cx, pControl->cy))
                << pLabel->text().toStdString();
        }
    }
    pDoc->RemoveView(&view);
}

TEST(TextsFit, TheFormsLabelsShowTheirTextsWholeAndApart) {
    {
        SCOPED_TRACE("Chinese");
        CheckForm(true);
    }
    const CEnglish english;
    ASSERT_TRUE(english.Loaded());
    SCOPED_TRACE("English");
    CheckForm(false);
}

TEST(TextsFit, TheAboutBoxsLabelsShowTheirTextsWholeAndApart) {
    const auto check = [] {
        const CAboutDlg dialog;
        QList<QLabel*> labels;
        for (QLabel* pLabel : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // The icon has no text, and the link is as wide as its address.
            if (pLabel->textFormat() == Qt::PlainText && !pLabel->text().isEmpty())
                labels << pLabel;
        }
        ASSERT_GE(labels.size(), 4);
        ExpectWholeAndApart(labels);
    };
    check();
    const CEnglish english;
    ASSERT_TRUE(english.Loaded());
    SCOPED_TRACE("English");
    check();
}

// The chart in a view of the given width over a run of buckets: the time axis's labels, each drawn
// whole and apart from the others.
TEST(TextsFit, TheTimeAxisLabelsAreDrawnWhole) {
    struct Case {
        int nWidth;
        std::size_t nRows;
        Bucket bucket;
    };
    const Case cases[] = {
        {740, 45, Bucket::kMinute},  // about the details window's own chart
        {420, 45, Bucket::kMinute}, {740, 200, Bucket::kHour},
        {300, 40, Bucket::kDay},    {740, 1, Bucket::kMinute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nWidth);
        std::vector<TimeRow> rows(c.nRows);
        for (std::size_t i = 0; i < c.nRows; ++i) {
            rows[i].nStart = 1767225600 + static_cast<std::int64_t>(i) * BucketSeconds(c.bucket);
            rows[i].nRequests = i % 7;
            rows[i].classes[kClass2xx] = i % 7;
        }
        CTimeChart chart;
        chart.resize(c.nWidth, 400);
        chart.show();
        chart.SetRows(rows, c.bucket);
        // The chart lays itself out, then labels the axis for the plot's width, then lays out
        // the labels.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

        auto* pAxis = qobject_cast<QCategoryAxis*>(chart.chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(pAxis, nullptr);
        const QStringList categories = pAxis->categoriesLabels();
        EXPECT_FALSE(categories.isEmpty());
        std::vector<QRectF> drawn;
        for (const QGraphicsItem* pItem : chart.scene()->items()) {
            const auto* pText = qgraphicsitem_cast<const QGraphicsTextItem*>(pItem);
            if (pText == nullptr || !pText->isVisible()) continue;
            if (!categories.contains(pText->toPlainText())) continue;
            for (const QRectF& other : drawn)
                EXPECT_FALSE(other.intersects(pText->sceneBoundingRect()))
                    << pText->toPlainText().toStdString();
            drawn.push_back(pText->sceneBoundingRect());
        }
        EXPECT_EQ(drawn.size(), static_cast<std::size_t>(categories.size()))
            << "some labels cut short: " << categories.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace quelbrin::test
