#include "k7widgets/src/Style.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

namespace Qvx::Style {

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
