#include "k7script/src/QtJavascriptHelper.h"

#include "k7script/src/ScriptEngine.h"
#include "k7script/src/ScriptLog.h"

#include <QQmlComponent>
#include <QTimer>

namespace Qvx {

QtJavascriptHelper::QtJavascriptHelper(ScriptEngine* engine)
    : engine_(engine)
{
}

QtJavascriptHelper::~QtJavascriptHelper() = default;

QJSValue QtJavascriptHelper::findChild(QObject* parent, const QString& name)
{
    QObject* child = parent ? parent->findChild<QObject*>(name, Qt::FindChildrenRecursively) : nullptr;
    return engine_->toScriptValue(child, QQmlEngine::CppOwnership);
}

QJSValue QtJavascriptHelper::createOrphanQmlObject(const QString& source)
{
    QQmlComponent component(engine_->qmlEngine());
    component.setData(source.toUtf8(), QUrl());
    logQmlErrors(component.errors());
    QObject* object = component.create();
    logQmlErrors(component.errors());
    return engine_->toScriptValue(object, QQmlEngine::JavaScriptOwnership);
}

QJSValue QtJavascriptHelper::createTimer()
{
    auto* timer = new QTimer();
    timer->setTimerType(Qt::PreciseTimer);
    return engine_->toScriptValue(timer, QQmlEngine::JavaScriptOwnership);
}

} // namespace Qvx
