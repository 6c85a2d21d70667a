#pragma once

#include <QFrame>
#include <memory>

class QLabel;

namespace Qvx {

// A frame holding a plain-text label that elides its text to the available width; while elided, the inner
// label's tool tip carries the full text. GUI thread only.
class ElidedLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(Qt::TextElideMode textElideMode READ textElideMode WRITE setTextElideMode)

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ~ElidedLabel() override;

    QString text() const;
    Qt::TextElideMode textElideMode() const;
    void setTextElideMode(Qt::TextElideMode mode);
    // The inner label, which style sheets select as "Qvx--ElidedLabel QLabel".
    QLabel* label() const;
    // Sets a dynamic property of the inner label through setStyleProperty; false when unchanged.
    bool setLabelStyleProperty(const char* name, const QVariant& value);

public slots:
    void setText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
