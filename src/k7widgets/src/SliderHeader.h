#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QDoubleValidator;

namespace Qvx {

// The line above a slider's track: the title on the left, an optional prefix and a small right-aligned number
// editor ("value", with the line "valueSeparator" under it) on the right. The editor's text follows the
// validator's decimals and range; the validator belongs to the header's owner, which keeps it alive as long
// as the header may refresh its text. GUI thread only.
class SliderHeader : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix)
    Q_PROPERTY(double value READ value WRITE setValue)

public:
    explicit SliderHeader(QPointer<QDoubleValidator> validator, QWidget* parent = nullptr);
    ~SliderHeader() override;

    QString title() const;
    void setTitle(const QString& title);
    QString prefix() const;
    void setPrefix(const QString& prefix);
    // The editor's text as a number (0 when it is none).
    double value() const;
    // Shows a number in display units.
    void setValue(double value);

    void installEditorEventFilter(QObject* filter);

signals:
    // A number typed and confirmed (Return, Enter or focus loss), in display units.
    void valueChanged(double value);
    void focusChanged(bool focus);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
