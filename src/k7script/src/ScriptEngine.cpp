#include "k7script/src/ScriptEngine.h"

#include "k7script/src/FixHoverEvent.h"
#include "k7script/src/QtJavascriptHelper.h"
#include "k7script/src/ScriptLog.h"
#include "k7script/src/ScriptResources.h"
#include "log/src/LogManager.h"

#include <QFile>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQuickWidget>
#include <QSet>
#include <map>
#include <mutex>

namespace Qvx {

namespace {
const char* const engineProperty = "ScriptEngine";

// The QML modules of the application's own widgets are compiled in as resources.
const QString& widgetModulesImportPath()
{
    static const QString path = QStringLiteral("qrc:/qml");
    return path;
}
} // namespace

struct ScriptEngine::Impl_
{
    std::unique_ptr<QQmlEngine> engine;
    std::map<QString, QJSValue> prototypes;
    QSet<QString> loaded;
    QUrl baseUrl;
};

ScriptEngine::ScriptEngine()
    : impl_(std::make_unique<Impl_>())
{
    static std::once_flag once;
    std::call_once(once, [] {
        initScriptResources();
        qRegisterMetaType<Qvx::ScriptEngine*>("Qvx::ScriptEngine*");
    });
    impl_->engine = std::make_unique<QQmlEngine>();
    QQmlEngine* engine = impl_->engine.get();
    engine->setOutputWarningsToStandardError(false);
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& warning : warnings)
            logWarning(scriptLogChannel(), warning.toString());
    });
    engine->addImportPath(widgetModulesImportPath());
    engine->setProperty(engineProperty, QVariant::fromValue(this));

    evaluateFile(QStringLiteral(":/js/qmlsetup.js"));
    evaluateFile(QStringLiteral(":/js/qmlenvironment.js"));

    const QJSValue helper = toScriptValue(new QtJavascriptHelper(this), QQmlEngine::JavaScriptOwnership);
    QJSValue internal = setupPackage(QStringLiteral("__internal__"));
    if (internal.isObject() && !internal.isError())
        internal.setProperty(QStringLiteral("qt"), helper);
}

ScriptEngine::~ScriptEngine()
{
    // Script values must go before the heap that holds them.
    impl_->baseUrl.clear();
    impl_->loaded.clear();
    impl_->prototypes.clear();
    impl_->engine.reset();
}

QQmlEngine* ScriptEngine::qmlEngine() const
{
    return impl_->engine.get();
}

ScriptEngine* ScriptEngine::fromObject(QObject* object)
{
    QJSEngine* engine = object ? qjsEngine(object) : nullptr;
    if (!engine)
        return nullptr;
    const QVariant value = engine->property(engineProperty);
    return value.canConvert<Qvx::ScriptEngine*>() ? value.value<Qvx::ScriptEngine*>() : nullptr;
}

bool ScriptEngine::markLoaded(const QString& key)
{
    if (impl_->loaded.contains(key))
        return false;
    impl_->loaded.insert(key);
    return true;
}

void ScriptEngine::evaluateFile(const QString& path)
{
    if (!markLoaded(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        logError(scriptLogChannel(), QStringLiteral("Can't open file '%1'").arg(path));
        return;
    }
    const QString program = QString::fromUtf8(file.readAll());
    reportError(impl_->engine->evaluate(program, path, 1));
}

QJSValue ScriptEngine::setupPackage(const QString& name)
{
    // The name goes in as an argument, not pasted into program text, so that no name can become code.
    QJSValue setup = impl_->engine->globalObject().property(QStringLiteral("__setupPackage__"));
    const QJSValue result = setup.call({ QJSValue(name) });
    reportError(result);
    return result;
}

QJSValue ScriptEngine::toScriptValue(QObject* object, QQmlEngine::ObjectOwnership ownership)
{
    if (!object)
        return QJSValue(QJSValue::NullValue);
    QJSValue wrapper = impl_->engine->newQObject(object);
    QQmlEngine::setObjectOwnership(object, ownership);
    wrapper.setPrototype(prototypeFor(*object->metaObject()));
    return wrapper;
}

QJSValue ScriptEngine::prototypeFor(const QMetaObject& metaObject)
{
    const QString key = QString::fromLatin1(metaObject.className());
    const auto found = impl_->prototypes.find(key);
    if (found != impl_->prototypes.end())
        return found->second;
    QJSValue prototype = impl_->engine->newObject();
    if (const QMetaObject* super = metaObject.superClass())
        prototype.setPrototype(prototypeFor(*super));
    for (int e = metaObject.enumeratorOffset(); e < metaObject.enumeratorCount(); ++e) {
        const QMetaEnum enumeration = metaObject.enumerator(e);
        for (int k = 0; k < enumeration.keyCount(); ++k)
            prototype.setProperty(QString::fromLatin1(enumeration.key(k)), enumeration.value(k));
    }
    impl_->prototypes.emplace(key, prototype);
    return prototype;
}

QObject* ScriptEngine::createObject(const QUrl& url)
{
    QQmlComponent component(impl_->engine.get());
    component.loadUrl(url);
    logQmlErrors(component.errors());
    QObject* object = component.create();
    logQmlErrors(component.errors());
    return object;
}

QQuickWidget* ScriptEngine::createWidget(const QUrl& url)
{
    auto* widget = new QQuickWidget(impl_->engine.get(), nullptr);
    widget->installEventFilter(new FixHoverEvent(widget));
    const bool resolve = url.isRelative() && !impl_->baseUrl.isEmpty();
    widget->setSource(resolve ? impl_->baseUrl.resolved(url) : url);
    logQmlErrors(widget->errors());
    return widget;
}

void ScriptEngine::setBaseUrl(const QUrl& url)
{
    impl_->baseUrl = url;
}

QUrl ScriptEngine::baseUrl() const
{
    return impl_->baseUrl;
}

void ScriptEngine::addImageProvider(const QString& id, QQmlImageProviderBase* provider)
{
    impl_->engine->addImageProvider(id, provider);
}

bool ScriptEngine::reportError(const QJSValue& value)
{
    if (!value.isError())
        return false;
    logError(scriptLogChannel(),
        QStringLiteral("%1\n%2").arg(
            value.property(QStringLiteral("message")).toString(), value.property(QStringLiteral("stack")).toString()));
    return true;
}

} // namespace Qvx
