#include "ui/DialogUnits.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace quelbrin {

QFont DialogFont(const char* pszFace, int nPoints) {
    QFont font;
    // SimSun first under its Chinese and Latin names, then the Song (Ming) faces that Linux
    // distributions ship, then any CJK face; the font database picks the first one present.
    font.setFamilies({QString::fromUtf8(pszFace), QStringLiteral("SimSun"),
                      QStringLiteral("NSimSun"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    font.setPointSize(nPoints);
    // SimSun's character height is exactly its em, and the templates were laid out around it. A
    // stand-in face with taller ascent and descent would swell every dialog unit and no longer
    // fit the fixed frame: give it the largest size whose character height matches SimSun's.
    const QFontInfo info(font);
    if (!info.family().contains(QStringLiteral("SimSun"), Qt::CaseInsensitive) &&
        info.family() != QString::fromUtf8(pszFace)) {
        const int nEmPixels = info.pixelSize();
        for (int nPixels = nEmPixels; nPixels > 6; --nPixels) {
            font.setPixelSize(nPixels);
            if (QFontMetrics(font).height() <= nEmPixels) break;
        }
    }
    return font;
}

namespace {

// Rounds a * b / c to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the 52 Latin letters, rounded to the nearest pixel.
    const int nWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_nBaseX = std::max(1, (nWidth / 26 + 1) / 2);
    m_nBaseY = std::max(1, metrics.height());
}

int CDialogUnits::MapX(int x) const {
    return MulDiv(x, m_nBaseX, 4);
}
int CDialogUnits::MapY(int y) const {
    return MulDiv(y, m_nBaseY, 8);
}

QRect CDialogUnits::MapRect(int x, int y, int cx, int cy) const {
    const int nLeft = MapX(x);
    const int nTop = MapY(y);
    return QRect(nLeft, nTop, MapX(x + cx) - nLeft, MapY(y + cy) - nTop);
}

}  // namespace quelbrin
