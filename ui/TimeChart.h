#pragma once

#include <QChartView>
#include <optional>
#include <utility>
#include <vector>

#include "engine/tables/Panels.h"

class QCategoryAxis;
class QRubberBand;

namespace quelbrin {

// Requests per time bucket, stacked by status class (2xx at the bottom), or the bytes per
// bucket. Bucket i spans x from i to i + 1; the axis labels some buckets with their start as the
// log writes it. Hovering shows a bucket's figures; a drag with the left button selects the
// buckets it crosses.
class CTimeChart final : public QChartView {
    Q_OBJECT
public:
    explicit CTimeChart(QWidget* pParent = nullptr);

    // The rows to draw (in order of their instant) and the bucket size they were made with.
    void SetRows(std::vector<TimeRow> vecRows, Bucket bucket);
    void SetShowBytes(bool bBytes);
    bool ShowsBytes() const { return m_bBytes; }

    const std::vector<TimeRow>& Rows() const { return m_vecRows; }
    Bucket RowBucket() const { return m_bucket; }
    // The bucket under a point of the view, or -1.
    int BucketAt(QPoint at) const;
    // What hovering bucket i shows.
    QString BucketFigures(int nBucket) const;
    // The buckets selected, first and last, when a drag has selected any.
    std::optional<std::pair<int, int>> Selection() const { return m_selection; }
    void SetSelection(std::optional<std::pair<int, int>> selection);

signals:
    void SelectionChanged();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void Rebuild();
    // Labels every so many buckets along the time axis: as many labels as fit the plot's width
    // whole, up to a few.
    void LabelTimeAxis();
    void PlaceRubberBand();

    std::vector<TimeRow> m_vecRows;
    Bucket m_bucket = Bucket::kHour;
    bool m_bBytes = false;
    int m_nDragFrom = -1;
    std::optional<std::pair<int, int>> m_selection;
    QRubberBand* m_pBand = nullptr;
    QCategoryAxis* m_pTimeAxis = nullptr;
    // The buckets from one label to the next; 0 before the axis has any.
    int m_nLabelStep = 0;
};

}  // namespace quelbrin
