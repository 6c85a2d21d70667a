/*
 * Keeps settings in memory as a sorted map from slash-separated keys to QVariants, and reads or
 * writes the whole map through a QDataStream. beginGroup and endGroup maintain a stack of names
 * together with the prefix joined from them, and the two must change in step. Changes to the map
 * set modified_, while writes that alter nothing leave it as it was.
 */
#include "utils/src/MemorySettings.h"

#include <QDataStream>
#include <QIODevice>

namespace Qvx {

// Drops leading, repeated and trailing slashes: "//a//b/" becomes "a/b", and "/" becomes empty.
QString MemorySettings::normalizedKey(const QString& key)
{
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (result.isEmpty() || result.endsWith(QLatin1Char('/'))))
            continue;
        result += c;
    }
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

void MemorySettings::beginGroup(const QString& name)
{
    const QString normalized = normalizedKey(name);
    // An empty name is pushed too, so that each beginGroup still pairs with one endGroup.
    groups_.push_back(normalized);
    if (!normalized.isEmpty())
        groupPrefix_ += normalized + QLatin1Char('/');
}

void MemorySettings::endGroup()
{
    if (groups_.isEmpty())
        return;
    const QString last = groups_.takeLast();
    // Removes the name and its slash: for "render/tiles" that is 12 + 1 characters, even though it
    // spans two levels.
    if (!last.isEmpty())
        groupPrefix_.chop(last.size() + 1);
}

QVariant MemorySettings::value(const QString& key, const QVariant& defaultValue) const
{
    return values_.value(fullKey(key), defaultValue);
}

void MemorySettings::setValue(const QString& key, const QVariant& value)
{
    const QString full = fullKey(key);
    if (values_.value(full) == value)
        return;
    modified_ = true;
    values_.insert(full, value);
}

bool MemorySettings::contains(const QString& key) const
{
    return values_.contains(fullKey(key));
}

// Takes the complete key as stored; the open group is not prepended and slashes are not
// normalized.
void MemorySettings::remove(const QString& fullKey)
{
    if (values_.remove(fullKey) > 0)
        modified_ = true;
}

QStringList MemorySettings::allKeys() const
{
    return values_.keys();
}

void MemorySettings::clear()
{
    if (!values_.isEmpty())
        modified_ = true;
    values_.clear();
    groups_.clear();
    groupPrefix_.clear();
}

MemorySettings MemorySettings::group(const QString& name) const
{
    const QString prefix = groupPrefix_ + normalizedKey(name) + QLatin1Char('/');
    MemorySettings copy;
    // Keys are sorted, so those sharing the prefix are adjacent and the loop can stop at the first
    // other one. The prefix's final slash keeps "camera/x" out of group "cam".
    for (auto it = values_.lowerBound(prefix); it != values_.end() && it.key().startsWith(prefix); ++it)
        copy.values_.insert(it.key().mid(prefix.size()), it.value());
    return copy;
}

// Makes the group hold exactly `values`: the first pass erases keys missing from it, the second
// writes new or changed ones.
void MemorySettings::setGroup(const QString& name, const QMap<QString, QVariant>& values)
{
    const QString prefix = groupPrefix_ + normalizedKey(name) + QLatin1Char('/');
    for (auto it = values_.lowerBound(prefix); it != values_.end() && it.key().startsWith(prefix);) {
        if (!values.contains(it.key().mid(prefix.size()))) {
            it = values_.erase(it);
            modified_ = true;
        } else {
            ++it;
        }
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString full = prefix + it.key();
        auto existing = values_.find(full);
        if (existing == values_.end() || existing.value() != it.value()) {
            values_.insert(full, it.value());
            modified_ = true;
        }
    }
}

bool MemorySettings::load(QIODevice* device)
{
    // Also closes open groups, so keys used after a load start from the root.
    clear();
    bool ok = false;
    if (device) {
        QDataStream stream(device);
        stream >> values_;
        ok = stream.status() == QDataStream::Ok;
        if (!ok)
            values_.clear(); // a damaged stream loads nothing rather than half of it
    }
    // Must follow clear(), which may have set the flag; a failed load therefore ends empty and
    // unmodified.
    modified_ = false;
    return ok;
}

bool MemorySettings::save(QIODevice* device) const
{
    if (!device)
        return false;
    // Uses the default stream version, as load() does; setting one here requires the same there.
    QDataStream stream(device);
    stream << values_;
    return stream.status() == QDataStream::Ok;
}

} // namespace Qvx
