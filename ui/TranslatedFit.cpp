/*
 * Widens the labels in a first pass that records the largest shift needed at each starting x, then
 * moves the controls in a second, so that overlaps are measured against positions not yet shifted.
 */
#include "ui/TranslatedFit.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <map>

namespace quelbrin {

void FitTranslatedLabels(const std::vector<TemplateLabel>& vecLabels, int nGap) {
    // How far the controls that start at each x move right.
    std::map<int, int> mapShifts;
    for (const TemplateLabel& label : vecLabels) {
        QLabel* pLabel = label.pLabel;
        if (pLabel->text() == label.strSource) continue;
        const QRect box = pLabel->geometry();
        // The text's advance plus what the label's frame and margins take from its width.
        const int nNeeded = QFontMetrics(pLabel->font()).horizontalAdvance(pLabel->text()) +
                            box.width() - pLabel->contentsRect().width();
        if (nNeeded <= box.width()) continue;
        pLabel->resize(nNeeded, box.height());
        const int nRight = box.left() + nNeeded + nGap;
        for (QObject* pChild : pLabel->parentWidget()->children()) {
            auto* pWidget = qobject_cast<QWidget*>(pChild);
            if (pWidget == nullptr || pWidget == pLabel || qobject_cast<QGroupBox*>(pWidget))
                continue;
            const QRect other = pWidget->geometry();
            const bool bSameRow = other.top() <= box.bottom() && box.top() <= other.bottom();
            if (bSameRow && other.left() > box.left() && other.left() < nRight) {
                // With a label at 10 needing 80 and a gap of 6, nRight is 96, so a control at 70
                // must shift by 26.
                int& nShift = mapShifts[other.left()];
                nShift = std::max(nShift, nRight - other.left());
            }
        }
    }
    // An empty vecLabels also returns here, which keeps front() valid below.
    if (mapShifts.empty()) return;
    QWidget* pForm = vecLabels.front().pLabel->parentWidget();
    for (QWidget* pWidget : pForm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto it = mapShifts.find(pWidget->x());
        if (it == mapShifts.end() || qobject_cast<QGroupBox*>(pWidget)) continue;
        QRect moved = pWidget->geometry();
        // setLeft() leaves the right edge in place, so the control narrows by the shift.
        moved.setLeft(moved.left() + it->second);
        pWidget->setGeometry(moved);
    }
}

}  // namespace quelbrin
