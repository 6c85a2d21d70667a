#pragma once

#include <QFontMetrics>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>

class QPushButton;

namespace Qvx {

// The progress of one stacks export: a bar from 0 to 1000, a heading and detail lines from the job, and a
// Cancel button that stays disabled once pressed while the job finishes its current task. Escape does not
// close it: only the end of the job does.
//
// GUI thread only; the job's progress reaches `setProgress` through a queued connection.
class ExportProgressDialog : public QProgressDialog
{
public:
    explicit ExportProgressDialog(QWidget* parent);

    // `progression` in [0, 1]; the first message is the heading, the others are details.
    void setProgress(float progression, const QStringList& messages);
    void reject() override;

    // The label's rich text for `lines` (at least one): each line elided to the label's width and escaped.
    QString formatProgressLabel(const QStringList& lines) const;
    QPushButton* cancelButton() const { return cancelButton_; }

private:
    void onCanceled();

    QStringList messages_;
    float progression_ = 0.f;
    QPointer<QPushButton> cancelButton_;
    QFontMetrics fontMetrics_;
};

} // namespace Qvx
