#pragma once

// The QML/JavaScript environment of one plug-in or one script-built interface: a QQmlEngine prepared with the
// package helpers, `ToString`, browser-style timers and `__internal__.qt`. Script files are evaluated at most
// once; native objects become script values whose prototype chain mirrors their class chain and carries the
// keys of each class's enumerations. Script exceptions, QML errors and engine warnings go to the log channel
// "Script", never to standard error.
//
// Main thread only (the thread of the engine): nothing here locks.

#include "k7script/src/NameChooser.h"

#include <QJSValue>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <memory>

class QQmlImageProviderBase;
class QQuickWidget;

namespace Qvx {

class ScriptEngine
{
public:
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    QQmlEngine* qmlEngine() const;

    // The environment of the engine that owns `object`; null when it has none.
    static ScriptEngine* fromObject(QObject* object);

    // True the first time `key` is given; script file paths and module keys share the set.
    bool markLoaded(const QString& key);
    // Evaluates the file unless its path was marked before; it is marked even when it cannot be opened.
    void evaluateFile(const QString& path);
    // The package object at the dotted `name`, created where missing (or the exception thrown, also logged).
    QJSValue setupPackage(const QString& name);

    // Null object: the script null value.
    QJSValue toScriptValue(QObject* object, QQmlEngine::ObjectOwnership ownership);
    QJSValue prototypeFor(const QMetaObject& metaObject);

    // The root object of the QML document, owned by the caller; null when creation failed.
    QObject* createObject(const QUrl& url);
    // A widget showing the document (also when it has errors), owned by the caller. A relative URL is
    // resolved against the base URL when one is set.
    QQuickWidget* createWidget(const QUrl& url);

    void setBaseUrl(const QUrl& url);
    QUrl baseUrl() const;

    // Gives the engine the application's script modules (the `qvx_` package, the `qvx` namespace, `base64`)
    // for the plug-in whose main QML file is `pluginUrl`; the base URL becomes that file's folder. A second
    // call sets up nothing again. `chooser` goes to the project settings of the plug-in.
    void setupModules(const QUrl& pluginUrl, const QString& pluginName, const NameChooser& chooser = NameChooser());

    // The engine takes ownership of the provider.
    void addImageProvider(const QString& id, QQmlImageProviderBase* provider);

    // Logs the value when it is an error ("message\nstack") and returns true; false for any other value.
    static bool reportError(const QJSValue& value);

    // Names the plug-in host uses for the same operations.
    QJSValue newObject(QObject* object, QQmlEngine::ObjectOwnership ownership)
    {
        return toScriptValue(object, ownership);
    }
    bool markRegistered(const QString& key) { return markLoaded(key); }
    static ScriptEngine* fromQObject(QObject* object) { return fromObject(object); }
    QQuickWidget* createQuickWidget(const QUrl& url) { return createWidget(url); }

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::ScriptEngine*)
