#pragma once

#include "utils/src/ValueTypes.h"

#include <QWidget>

class QToolButton;

namespace Qvx {

// A boolean parameter as one checkable tool button reading "On" or "Off". The value reads 1 while checked;
// writing the current state again emits nothing. GUI thread only.
class BoolWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QVXUInt32 value READ value WRITE setValue NOTIFY valueChanged
            DESIGNABLE true SCRIPTABLE true STORED true USER true)

public:
    explicit BoolWidget(QWidget* parent = nullptr);

    QVXUInt32 value() const;
    QToolButton* button() const { return button_; }

public slots:
    void setValue(QVXUInt32 v);

signals:
    void valueChanged();

private slots:
    void onValueChanged();

private:
    QToolButton* button_ = nullptr;
};

} // namespace Qvx
