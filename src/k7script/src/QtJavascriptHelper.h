#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

namespace Qvx {

class ScriptEngine;

// The native side of `__internal__.qt`. Lives on the script heap (JavaScript ownership); the environment it
// points to outlives it, since the environment's engine owns the heap.
class QtJavascriptHelper : public QObject
{
    Q_OBJECT

public:
    explicit QtJavascriptHelper(ScriptEngine* engine);
    ~QtJavascriptHelper() override;

    // The first descendant named `name` (native ownership); null without a match or a parent.
    Q_INVOKABLE QJSValue findChild(QObject* parent, const QString& name);
    // The root object of the QML text, without parent and owned by the script heap; null when it fails.
    Q_INVOKABLE QJSValue createOrphanQmlObject(const QString& source);
    // A precise timer (the coarse default drifts by up to 5 %), owned by the script heap.
    Q_INVOKABLE QJSValue createTimer();

private:
    ScriptEngine* engine_;
};

} // namespace Qvx
