#pragma once

#include <QFont>
#include <QRect>

namespace quelbrin {

// The font of the window's dialog templates: the template's face at its size, or the closest CJK
// face installed when that one is missing, sized so that its character height is the template
// face's.
QFont DialogFont(const char* pszFace, int nPoints);

// Converts dialog units to pixels by the dialog font's metrics, as the templates were laid out:
// a horizontal unit is a quarter of the average character width, a vertical unit an eighth of
// the character height.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }
    QRect MapRect(int x, int y, int cx, int cy) const;
    int MapX(int x) const;
    int MapY(int y) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};

}  // namespace quelbrin
