/*
 * Builds the About box at run time from a table of template controls. The constructor walks
 * res::kAbout100 once, makes one Qt widget per entry, places it in dialog units and names it after
 * its control number; GetDlgItem later finds a widget by that name. Labels from the default branch
 * are gathered on the way and fitted together after the loop.
 */
#include "app/AboutDlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "res/FormTemplate.h"
#include "ui/DialogUnits.h"
#include "ui/Text.h"
#include "ui/TranslatedFit.h"

namespace quelbrin {

using res::ControlKind;

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(Tr(res::kAboutCaption));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const QFont font = DialogFont(res::kDialogFontFace, res::kDialogFontPoints);
    setFont(font);
    // The units come from the same font the dialog was just given, so positions and sizes scale
    // with the text drawn in them.
    const CDialogUnits units(font);
    setFixedSize(units.MapX(res::kAboutWidth), units.MapY(res::kAboutHeight));

    std::vector<TemplateLabel> vecFixedLabels;
    for (const res::DialogControl& control : res::kAbout100) {
        const QString text = Tr(control.pszText);
        QWidget* pWidget = nullptr;
        switch (control.kind) {
            case ControlKind::kIcon: {
                auto* pIcon = new QLabel(this);
                pIcon->setPixmap(QIcon(QStringLiteral(":/icons/quelbrin.xpm")).pixmap(32, 32));
                pIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                pWidget = pIcon;
                break;
            }
            case ControlKind::kPushButton: {
                auto* pButton = new QPushButton(text, this);
                pButton->setDefault(true);
                pButton->setAutoDefault(true);
                connect(pButton, &QPushButton::clicked, this, &QDialog::accept);
                pWidget = pButton;
                break;
            }
            case ControlKind::kLink: {
                // Shows the address itself and opens it in the desktop's browser.
                auto* pLink = new QLabel(
                    QStringLiteral("<a href=\"https://%1/\">%1</a>").arg(text.toHtmlEscaped()),
                    this);
                pLink->setTextFormat(Qt::RichText);
                pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                               Qt::LinksAccessibleByKeyboard);
                pLink->setOpenExternalLinks(true);
                pLink->setToolTip(QString());
                pWidget = pLink;
                break;
            }
            default: {
                auto* pLabel = new QLabel(text, this);
                pLabel->setTextFormat(Qt::PlainText);
                pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                vecFixedLabels.push_back({pLabel, QString::fromUtf8(control.pszText)});
                pWidget = pLabel;
                break;
            }
        }
        // Every case above must set pWidget, since it is used here without a null check.
        pWidget->setGeometry(units.MapRect(control.x, control.y, control.cx, control.cy));
        // Static controls share one number, which could not tell them apart, so they stay unnamed.
        // A control numbered 1008 gets the object name "1008".
        if (control.nId != res::IDC_STATIC) pWidget->setObjectName(QString::number(control.nId));
    }
    // Must follow the loop: a label joins the list before its geometry is set.
    FitTranslatedLabels(vecFixedLabels, units.BaseX());
}

QWidget* CAboutDlg::GetDlgItem(int nId) const {
    return findChild<QWidget*>(QString::number(nId));
}

}  // namespace quelbrin
