#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QIODevice;

namespace Qvx {

// A settings store with QSettings-like keys ("/"-separated groups, QVariant values) that lives in memory
// and is saved as a whole into a stream; projects keep their own settings in one.
class MemorySettings
{
public:
    void beginGroup(const QString& name);
    void endGroup();

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);
    bool contains(const QString& key) const;
    // Removes the entry whose full key is exactly `fullKey` (no group prefix, no normalisation).
    void remove(const QString& fullKey);
    QStringList allKeys() const;
    void clear();

    // A copy of one group, its keys without the group's prefix.
    MemorySettings group(const QString& name) const;
    // Makes the group hold exactly `values`.
    void setGroup(const QString& name, const QMap<QString, QVariant>& values);

    bool load(QIODevice* device);
    bool save(QIODevice* device) const;

    bool isModified() const { return modified_; }
    void setSaved() { modified_ = false; }

    // QSettings' key rule: leading and trailing slashes dropped, inner runs of slashes made single.
    static QString normalizedKey(const QString& key);

private:
    QString fullKey(const QString& key) const { return groupPrefix_ + normalizedKey(key); }

    QMap<QString, QVariant> values_;
    QStringList groups_;
    QString groupPrefix_;
    bool modified_ = false;
};

} // namespace Qvx
