/*
 * Draws the time rows as a step area chart, either of bytes or of requests stacked by status
 * class, and lets the user drag out a range of buckets. The horizontal axis counts rows, not time:
 * row i covers i to i + 1, and drawing, hit testing and the selection band all rely on that. New
 * rows or a new measure rebuild the series and axes from scratch. Mouse events are turned into a
 * bucket number, which updates the selection, moves the band and signals listeners.
 */
#include "ui/TimeChart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QMouseEvent>
#include <QRubberBand>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>

#include "report/ReportTexts.h"
#include "res/DetailsStrings.h"
#include "res/PanelStrings.h"
#include "ui/PanelTexts.h"
#include "ui/Text.h"

namespace quelbrin {
namespace {

// At most this many labelled buckets along the time axis, fewer where the plot is too narrow
// for them.
constexpr int kAxisLabels = 8;

// Qt Charts cuts a category's label short to the axis's width shared among the categories and
// the axis's start, less a padding on each side.
constexpr double kLabelPadding = 4;

// The classes' colours, bottom to top: success green, redirects blue, client errors orange,
// server errors red, the rest grey.
constexpr std::array<QRgb, kStatusClasses> kClassColours = {0x4caf50, 0x2196f3, 0xff9800, 0xe53935,
                                                            0x9e9e9e};

// A step line over the buckets: flat across each bucket at its value.
QLineSeries* StepLine(const std::vector<double>& values, QObject* pParent) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(values.size()) * 2);
    // Two points per value make the steps: {3, 5} gives (0,3), (1,3), (1,5), (2,5).
    for (std::size_t i = 0; i < values.size(); ++i) {
        points.append(QPointF(static_cast<double>(i), values[i]));
        points.append(QPointF(static_cast<double>(i + 1), values[i]));
    }
    auto* pLine = new QLineSeries(pParent);
    pLine->replace(points);
    return pLine;
}

}  // namespace

CTimeChart::CTimeChart(QWidget* pParent) : QChartView(pParent) {
    setRenderHint(QPainter::Antialiasing, false);
    // Tooltips need move events while no button is held.
    setMouseTracking(true);
    // The chart view's own rubber band would zoom; here a drag selects buckets instead.
    setRubberBand(QChartView::NoRubberBand);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    // The band is a child of the viewport, so its geometry is in viewport coordinates.
    m_pBand = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_pBand->hide();
    // Queued: the labels change only once the layout that changed the plot is done.
    connect(chart(), &QChart::plotAreaChanged, this, &CTimeChart::LabelTimeAxis,
            Qt::QueuedConnection);
}

void CTimeChart::SetRows(std::vector<TimeRow> vecRows, Bucket bucket) {
    m_vecRows = std::move(vecRows);
    m_bucket = bucket;
    // The selection and the drag anchor are row numbers, which mean nothing for the new rows.
    m_selection.reset();
    m_nDragFrom = -1;
    Rebuild();
    emit SelectionChanged();
}

void CTimeChart::SetShowBytes(bool bBytes) {
    if (bBytes == m_bBytes) return;
    m_bBytes = bBytes;
    Rebuild();
}

void CTimeChart::Rebuild() {
    QChart* pChart = chart();
    pChart->removeAllSeries();
    for (QAbstractAxis* pAxis : pChart->axes()) {
        pChart->removeAxis(pAxis);
        // removeAxis hands the axis back to the caller, so it must be deleted here.
        delete pAxis;
    }
    // The deleted axis must not stay reachable, as a queued LabelTimeAxis call may still come.
    m_pTimeAxis = nullptr;
    const std::size_t nRows = m_vecRows.size();
    double top = 0;
    std::vector<QAreaSeries*> vecAreas;
    if (m_bBytes) {
        std::vector<double> values(nRows);
        for (std::size_t i = 0; i < nRows; ++i) values[i] = m_vecRows[i].nBytes.ToDouble();
        auto* pArea = new QAreaSeries;
        // The area is the line's parent and deletes it along with itself.
        pArea->setUpperSeries(StepLine(values, pArea));
        pArea->setName(Tr(res::kAxisBytes));
        pArea->setColor(QColor(kClassColours[1]));
        pArea->setBorderColor(QColor(kClassColours[1]).darker());
        vecAreas.push_back(pArea);
        if (nRows != 0) top = *std::max_element(values.begin(), values.end());
    } else {
        // Each class stands on the ones below it: its lower line is the sum of those.
        std::vector<double> sums(nRows, 0.0);
        QLineSeries* pLower = nullptr;
        for (std::size_t c = 0; c < kStatusClasses; ++c) {
            // The sums carry over from class to class. With 5 and 2 requests in the first two
            // classes, the second area runs from 5 to 7, and after the last class the sums are the
            // bucket's total height.
            for (std::size_t i = 0; i < nRows; ++i)
                sums[i] += static_cast<double>(m_vecRows[i].classes[c]);
            auto* pArea = new QAreaSeries;
            QLineSeries* pUpper = StepLine(sums, pArea);
            pArea->setUpperSeries(pUpper);
            if (pLower != nullptr) pArea->setLowerSeries(pLower);
            pArea->setName(Tr(res::kStatusClassNames[c]));
            pArea->setColor(QColor(kClassColours[c]));
            pArea->setBorderColor(QColor(kClassColours[c]).darker());
            vecAreas.push_back(pArea);
            // One area's upper line serves as the next one's lower line, so the areas meet without
            // a gap.
            pLower = pUpper;
        }
        if (nRows != 0) top = *std::max_element(sums.begin(), sums.end());
    }

    auto* pX = new QCategoryAxis;
    pX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // With no rows the range is still 0 to 1, not empty.
    pX->setRange(0, std::max<double>(static_cast<double>(nRows), 1));
    m_pTimeAxis = pX;
    // A computed step is at least 1, so 0 makes LabelTimeAxis fill the new axis.
    m_nLabelStep = 0;
    LabelTimeAxis();
    pX->setGridLineVisible(false);
    // Ticks at whole numbers, 1, 2 or 5 times a power of ten apart, about five of them: counts
    // are integers, and a small log's ticks of 0.2 showed as "0 0 0 1 1 1".
    double step = 1;
    // For a top of 37 the step goes 1, 2, 5, 10 and stops, as 3.7 steps fit within five. The
    // mantissa is compared with 1.5 and 3 rather than 1 and 2, so rounding in the logarithm does
    // no harm.
    while (top / step > 5) {
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        step *= mantissa < 1.5 ? 2.0 : mantissa < 3 ? 2.5 : 2.0;
    }
    auto* pY = new QValueAxis;
    // The top is rounded up to a whole step, 37 to 40 with a step of 10. An empty chart gets 0 to
    // 1.
    pY->setRange(0, std::max(1.0, std::ceil(top / step)) * step);
    pY->setTickType(QValueAxis::TicksDynamic);
    pY->setTickAnchor(0);
    pY->setTickInterval(step);
    pY->setLabelFormat(QStringLiteral("%.0f"));
    pY->setTitleText(Tr(m_bBytes ? res::kAxisBytes : res::kAxisRequests));
    pChart->addAxis(pX, Qt::AlignBottom);
    pChart->addAxis(pY, Qt::AlignLeft);
    for (QAreaSeries* pArea : vecAreas) {
        // A series must belong to the chart, as must the axes, before it can be attached to them.
        pChart->addSeries(pArea);
        pArea->attachAxis(pX);
        pArea->attachAxis(pY);
    }
    PlaceRubberBand();
}

void CTimeChart::LabelTimeAxis() {
    if (m_pTimeAxis == nullptr) return;
    const std::size_t nRows = m_vecRows.size();
    const double width = chart()->plotArea().width();
    const QFontMetricsF metrics(m_pTimeAxis->labelsFont());
    int nStep = 1;
    std::vector<std::pair<QString, std::size_t>> vecLabels;
    // Tries the largest number of labels first and drops one at a time until they fit. If none
    // fits, the single label of the last round stays.
    for (int nLabels = kAxisLabels; nLabels >= 1; --nLabels) {
        // Rounding up keeps the number of labels within nLabels: 100 rows and 8 labels give a step
        // of 13, with labels at rows 0 to 91. The lower limit of 1 covers an empty chart.
        nStep = std::max(1, static_cast<int>((nRows + static_cast<std::size_t>(nLabels) - 1) /
                                             static_cast<std::size_t>(nLabels)));
        vecLabels.clear();
        double widest = 0;
        for (std::size_t i = 0; i < nRows; i += static_cast<std::size_t>(nStep)) {
            // Month and day, and the time within a day: the year is the axis's clutter.
            QString strLabel = FormatWallClock(m_vecRows[i].nStart, m_bucket);
            // Cuts the year and its dash: "2000-10-10 13:55" becomes "10-10 13:55".
            if (m_bucket != Bucket::kDay) strLabel = strLabel.mid(5);
            // The axis keeps one category per label: a wall-clock time that repeats (the hour a
            // clock is put back) is labelled once.
            if (std::any_of(vecLabels.begin(), vecLabels.end(),
                            [&](const auto& label) { return label.first == strLabel; }))
                continue;
            widest = std::max(widest, metrics.horizontalAdvance(strLabel));
            vecLabels.emplace_back(std::move(strLabel), i);
        }
        // Before its first layout the plot has no width to go by.
        const double share = width / static_cast<double>(vecLabels.size() + 1);
        // With a plot of 450 pixels, 8 labels get a share of 50 each. If the widest is 45 it needs
        // 54, so the loop goes on; 7 labels get 56.25 and fit.
        if (width <= 0 || widest + 2 * kLabelPadding + 1 <= share) break;
    }
    // For the same rows an equal step means equal labels. Stopping here also ends the cycle in
    // which new labels change the plot area and so queue this call again.
    if (nStep == m_nLabelStep) return;
    m_nLabelStep = nStep;
    for (const QString& strOld : m_pTimeAxis->categoriesLabels()) m_pTimeAxis->remove(strOld);
    // Each label stands at the left edge of its bucket, where the bucket's time begins.
    for (const auto& [strLabel, i] : vecLabels)
        m_pTimeAxis->append(strLabel, static_cast<double>(i));
}

// Takes a viewport position and returns the row under it, or -1 outside the plot.
int CTimeChart::BucketAt(QPoint at) const {
    if (m_vecRows.empty()) return -1;
    const QPointF scene = mapToScene(at);
    const QPointF inChart = chart()->mapFromScene(scene);
    if (!chart()->plotArea().contains(inChart)) return -1;
    const double x = chart()->mapToValue(inChart).x();
    const auto nBucket = static_cast<long long>(std::floor(x));
    // The plot's right edge maps to the row count itself, one past the last row.
    if (nBucket < 0 || nBucket >= static_cast<long long>(m_vecRows.size())) return -1;
    return static_cast<int>(nBucket);
}

QString CTimeChart::BucketFigures(int nBucket) const {
    if (nBucket < 0 || static_cast<std::size_t>(nBucket) >= m_vecRows.size()) return {};
    const TimeRow& row = m_vecRows[static_cast<std::size_t>(nBucket)];
    const auto number = [](auto n) { return ToQString(FormatDecimal(n)); };
    // The texts fill the translated template's place markers by position, so their order here must
    // match its numbering.
    return Tr(res::kBucketFigures)
        .arg(FormatWallClock(row.nStart, m_bucket), FormatOffset(row.nOffsetMinutes),
             number(row.nRequests), number(row.nBytes.Value()), number(row.classes[kClass2xx]),
             number(row.classes[kClass3xx]), number(row.classes[kClass4xx]),
             number(row.classes[kClass5xx]), number(row.classes[kClassOther]));
}

void CTimeChart::SetSelection(std::optional<std::pair<int, int>> selection) {
    if (selection) {
        const int nLast = static_cast<int>(m_vecRows.size()) - 1;
        if (nLast < 0) {
            selection.reset();
        } else {
            auto [nFirst, nEnd] = *selection;
            // A drag to the left arrives reversed: (7, 3) becomes (3, 7), and with five rows it is
            // then clamped to (3, 4). Both ends are inclusive.
            if (nFirst > nEnd) std::swap(nFirst, nEnd);
            selection = std::pair(std::clamp(nFirst, 0, nLast), std::clamp(nEnd, 0, nLast));
        }
    }
    m_selection = selection;
    PlaceRubberBand();
    // Sent on each call, even when the range is unchanged, so a drag within one bucket signals
    // repeatedly.
    emit SelectionChanged();
}

void CTimeChart::PlaceRubberBand() {
    if (!m_selection) {
        m_pBand->hide();
        return;
    }
    const QRectF plot = chart()->plotArea();
    const double left = chart()->mapToPosition(QPointF(m_selection->first, 0)).x();
    // The last bucket is included, so the band ends at its right edge: a selection of (3, 3) spans
    // 3 to 4.
    const double right = chart()->mapToPosition(QPointF(m_selection->second + 1, 0)).x();
    const QPoint topLeft = mapFromScene(chart()->mapToScene(QPointF(left, plot.top())));
    const QPoint bottomRight = mapFromScene(chart()->mapToScene(QPointF(right, plot.bottom())));
    m_pBand->setGeometry(QRect(topLeft, bottomRight).normalized());
    m_pBand->show();
}

void CTimeChart::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) {
        // A press outside the plot gives -1, which starts no drag and leaves the selection as it
        // was.
        m_nDragFrom = BucketAt(pEvent->position().toPoint());
        if (m_nDragFrom >= 0) SetSelection(std::pair(m_nDragFrom, m_nDragFrom));
        pEvent->accept();
        return;
    }
    QChartView::mousePressEvent(pEvent);
}

void CTimeChart::mouseMoveEvent(QMouseEvent* pEvent) {
    const int nBucket = BucketAt(pEvent->position().toPoint());
    if (m_nDragFrom >= 0 && (pEvent->buttons() & Qt::LeftButton) && nBucket >= 0) {
        // The range always runs from the pressed bucket, so it can shrink or flip as the pointer
        // returns. Outside the plot it stays at the last bucket reached.
        SetSelection(std::pair(m_nDragFrom, nBucket));
    }
    if (nBucket >= 0) {
        QToolTip::showText(pEvent->globalPosition().toPoint(), BucketFigures(nBucket), this);
    } else {
        QToolTip::hideText();
    }
    QChartView::mouseMoveEvent(pEvent);
}

void CTimeChart::mouseReleaseEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) {
        m_nDragFrom = -1;
        pEvent->accept();
        return;
    }
    QChartView::mouseReleaseEvent(pEvent);
}

void CTimeChart::resizeEvent(QResizeEvent* pEvent) {
    // The base class must resize the chart first, since the band is placed by the new plot area.
    QChartView::resizeEvent(pEvent);
    PlaceRubberBand();
}

}  // namespace quelbrin
