#pragma once

#include <QFrame>

class QLineEdit;
class QValidator;

namespace Qvx {

class ElidedLabel;

// A name shown as an eliding label that turns into a line edit for renaming, on a left double click (while
// editable and enabled) or on request. Return or an acceptable focus loss commits and emits
// textEditionFinished() (also for unchanged text); Escape, or a focus loss with input the validator cannot
// repair, cancels silently. The height stays that of a line edit in both states. GUI thread only.
class EditLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit EditLabel(QWidget* parent = nullptr);
    ~EditLabel() override;

    QString text() const;
    void setText(const QString& text);
    bool isEditable() const;
    void setEditable(bool editable);
    // The line edit's validator; not owned.
    void setValidator(QValidator* validator);

    ElidedLabel* label() const;
    QLineEdit* lineEdit() const;

public slots:
    void enterEdition();

signals:
    void startEdition();
    void textEditionFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    Impl* impl_ = nullptr;
};

} // namespace Qvx
