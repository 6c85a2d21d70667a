#pragma once

#include <QTextEdit>
#include <memory>

namespace Qvx {

// A multi-line plain-text value, about four lines high. Every change of the text (typed, pasted, undone, set)
// reports the whole text; pasted or dropped rich text arrives as plain text. While it has the focus, keys go to
// the text rather than to application shortcuts; leaving it shows the start of the text again.
// GUI thread only.
class TextEdit : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit TextEdit(QWidget* parent = nullptr);
    ~TextEdit() override;

    QString value() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Reported like an edit.
    void setValue(const QString& text);

signals:
    void valueChanged(const QString& text);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx
