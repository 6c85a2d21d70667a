#pragma once

#include <QJSValue>
#include <QObject>
#include <QSettings>
#include <QVariant>
#include <QVariantList>

namespace Qvx {

// `qvx_.settings`: the plug-in's own settings in the INI file "settings.ini" of its folder, kept across
// projects and runs. One per engine, owned by it.
//
// Main thread only.
class JsSettingsWrapper : public QObject
{
    Q_OBJECT

public:
    explicit JsSettingsWrapper(const QString& iniPath, QObject* parent = nullptr);
    ~JsSettingsWrapper() override;

    Q_INVOKABLE void setValue(const QString& key, const QJSValue& value);
    // The stored value in the default's type (the file gives text back); the default when the key is absent
    // or the value does not convert.
    Q_INVOKABLE QVariant value(const QString& key, const QJSValue& defaultValue);
    Q_INVOKABLE QVariant value(const QString& key);
    Q_INVOKABLE QVariantList keys() const;
    Q_INVOKABLE void clear();
    // The key and every key below it.
    Q_INVOKABLE void remove(const QString& key);
    Q_INVOKABLE bool contains(const QString& key) const;

private:
    QSettings settings_;
};

// The value both settings objects answer: `stored` (the default standing in for an absent key) converted to
// the default's type; `stored` unchanged without a default, and the default when it does not convert.
QVariant valueOfDefaultType(const QVariant& stored, const QVariant& defaultValue);
QVariant defaultVariant(const QJSValue& defaultValue);

} // namespace Qvx
