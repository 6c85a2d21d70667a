#pragma once

#include "log/tests/RecordingDelegate.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace Qvx::test {

// Messages logged on `channel` since the last call, in order.
QStringList takeLogged(RecordingDelegate& recorder, const QString& channel);

// A native class chain with enumerations on both floors, as plug-in objects have.
class EnumBase : public QObject
{
    Q_OBJECT

public:
    enum Colour
    {
        Red = 0,
        Green = 4,
    };
    Q_ENUM(Colour)
    using QObject::QObject;
};

class EnumDerived : public EnumBase
{
    Q_OBJECT

public:
    enum Size
    {
        Small = 3,
        Large = 7,
    };
    Q_ENUM(Size)
    using EnumBase::EnumBase;
};

// Stands for a plug-in's root item as the scope of remote scripts.
class ScopeItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int jsonServerPort READ jsonServerPort CONSTANT)

public:
    explicit ScopeItem(int port, QObject* parent = nullptr)
        : QObject(parent)
        , port_(port)
    {
    }
    int jsonServerPort() const { return port_; }
    // Scripts call it to show that they ran.
    Q_INVOKABLE int touch() { return ++touched; }

    int touched = 0;

private:
    int port_;
};

} // namespace Qvx::test
