#pragma once

#include "k7script/src/NameChooser.h"

#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QVariantList>

namespace Qvx {

class MemorySettings;

// `qvx_.projectSettings`: the plug-in's settings inside the open project, reached at every call through the
// project service. Keys are normalised ("/a//b/" is "a/b") except by `remove`, which removes exactly the key
// given; keys come back sorted. Without a project (or a registry) every call does nothing and reads nothing.
//
// Main thread only.
class JsProjectSettings : public QObject
{
    Q_OBJECT

public:
    JsProjectSettings(const QString& pluginName, NameChooser chooser, QObject* parent = nullptr);
    ~JsProjectSettings() override;

    Q_INVOKABLE void setValue(const QString& key, const QJSValue& value);
    Q_INVOKABLE QVariant value(const QString& key, const QJSValue& defaultValue);
    Q_INVOKABLE QVariant value(const QString& key);
    Q_INVOKABLE QVariantList keys() const;
    Q_INVOKABLE void clear();
    Q_INVOKABLE void remove(const QString& key);
    Q_INVOKABLE bool contains(const QString& key) const;

private:
    MemorySettings* store() const;

    QString pluginName_;
    NameChooser chooser_;
};

} // namespace Qvx
