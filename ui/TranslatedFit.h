#pragma once

#include <QString>
#include <vector>

class QLabel;
class QWidget;

namespace quelbrin {

// A fixed label of a dialog template and the text the template gave it.
struct TemplateLabel {
    QLabel* pLabel;
    QString strSource;
};

// The templates were laid out around the Chinese texts, in boxes of fixed width. A translated
// label wider than its box is widened to its text, and the controls it would run into on its
// row move right by as much, keeping their right edge; controls that start at the same place
// move together, so that a column stays a column. Labels shown in the template's own texts keep
// their boxes, as does everything else.
void FitTranslatedLabels(const std::vector<TemplateLabel>& vecLabels, int nGap);

}  // namespace quelbrin
