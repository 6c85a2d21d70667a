#include "export/src/ExportProgressDialog.h"

#include <QApplication>
#include <QPushButton>

namespace Qvx {

// Texts are translated in QProgressDialog's context (the class declares no meta-object of its own).

ExportProgressDialog::ExportProgressDialog(QWidget* parent)
    : QProgressDialog(parent)
    , fontMetrics_(QApplication::font())
{
    setWindowTitle(tr("Exporting texture sets"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setMinimumDuration(100);
    setMinimumWidth(450);
    setMaximumWidth(450);
    setMinimumHeight(150);
    setLabelText(formatProgressLabel({ tr("Exporting...") }));
    setRange(0, 1000);
    setValue(0);
    cancelButton_ = new QPushButton(tr("Cancel"));
    setCancelButton(cancelButton_);
    connect(this, &QProgressDialog::canceled, this, &ExportProgressDialog::onCanceled);
}

void ExportProgressDialog::setProgress(float progression, const QStringList& messages)
{
    messages_ = messages;
    progression_ = progression;
    if (!messages.isEmpty())
        setLabelText(formatProgressLabel(messages));
    setValue(int(progression * 1000.f));
}

void ExportProgressDialog::reject()
{
    // Escape must not hide the progress of a job that keeps running.
}

void ExportProgressDialog::onCanceled()
{
    if (cancelButton_)
        cancelButton_->setEnabled(false);
    setLabelText(formatProgressLabel(
        QStringList { tr("Canceling export. Waiting for the current task to finish...") } + messages_));
    setValue(int(progression_ * 1000.f));
    show();
}

QString ExportProgressDialog::formatProgressLabel(const QStringList& lines) const
{
    const int width = maximumWidth() - 50;
    // Names come from the user's document: "<" or "&" in them must show as typed, not as markup.
    auto line
        = [&](const QString& text) { return fontMetrics_.elidedText(text, Qt::ElideRight, width).toHtmlEscaped(); };
    QString text = QStringLiteral("<h4>%1</h4>").arg(lines.isEmpty() ? QString() : line(lines.first()));
    if (lines.size() > 1) {
        text += QStringLiteral("<div style=\"margin: 0px 20px\">");
        for (int i = 1; i < lines.size(); ++i)
            text += QStringLiteral("<p>%1</p>").arg(line(lines[i]));
        text += QStringLiteral("</div>");
    }
    return QStringLiteral("<div style=\"text-align: left\">%1</div>").arg(text);
}

} // namespace Qvx
