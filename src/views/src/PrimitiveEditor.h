#pragma once

#include "data/src/Primitive.h"

#include <QObject>

class QWidget;

namespace Qvx {

// One exchangeable editor of a primitive view: it owns one widget (created without a parent, deleted with the
// editor; a layout that shows it only reparents it), shows a Primitive and reports the user's new value.
//
// GUI thread only.
class PrimitiveEditor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows `value`; a value of another kind is logged on "Primitive Editors" and leaves the widget as it was.
    virtual void setValue(const Primitive& value) = 0;
    virtual QWidget* widget() = 0;

signals:
    void valueChanged(Qvx::Primitive value);
};

} // namespace Qvx
