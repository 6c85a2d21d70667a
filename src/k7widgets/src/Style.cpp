#include "k7widgets/src/Style.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

namespace Qvx::Style {

QColor roleColor(int role)
{
    switch (role) {
    case 0:
        return QColor(0xEF, 0x4E, 0x03);
    case 1:
        return QColor(0x1A, 0x8D, 0xFF);
    case 2:
        return QColor(0x33, 0x33, 0x33);
    case 3:
        return QColor(0x1A, 0x1A, 0x1A);
    default:
        return QColor(0xFF, 0xB9, 0x1A);
    }
}

int layoutSpacing()
{
    return 10;
}

void makeLinkLabel(QLabel* label)
{
    if (!label || label->text().isEmpty())
        return;
    const QUrl url(label->text(), QUrl::TolerantMode);
    if (!url.isValid())
        return;
    const QString encoded = QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(true);
    label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(encoded.toHtmlEscaped()));
}

void focusOnPointerEntry(QWidget* widget)
{
    if (!widget || !QApplication::activeWindow())
        return;
    widget->activateWindow();
    QWidget* focus = QApplication::focusWidget();
    if (!qobject_cast<QLineEdit*>(focus) && !(focus && widget->isAncestorOf(focus)))
        widget->setFocus(Qt::OtherFocusReason);
    widget->update();
}

} // namespace Qvx::Style
