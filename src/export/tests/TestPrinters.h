/*
 * GoogleTest finds these overloads by argument-dependent lookup, since Qt's string classes live in
 * the global namespace, and calls them to print the compared values when an assertion fails.
 */
#pragma once

// Readable failure messages for the Qt values the tests compare.

#include <QMap>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "[\"" << list.join(QStringLiteral("\", \"")).toStdString() << "\"]";
}

inline void PrintTo(const QMap<QString, QString>& map, std::ostream* out)
{
    *out << '{';
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        *out << ' ' << it.key().toStdString() << " -> " << it.value().toStdString() << ';';
    *out << " }";
}
