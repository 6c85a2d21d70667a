#pragma once

#include "news/src/NewsDatabase.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QDomNode;

namespace Qvx {
class Logger;
}

namespace Qvxqt::News {

// Reads a news database ("newsdb" element of version 2). Stateless: each call has its own alias table, so
// reads may run on any thread; the logger, when given, must accept messages from that thread. Every result is
// null on failure; only XML syntax errors and aliases that are not found are reported.
class NewsDatabaseReader
{
public:
    // A path or a file URL. A file that cannot be opened gives null without a report.
    std::shared_ptr<NewsDatabase> readFile(const QString& path, const Qvx::Logger* logger) const;
    // `sourceName` names the data in error messages.
    std::shared_ptr<NewsDatabase> readData(
        const QByteArray& data, const Qvx::Logger* logger, const QString& sourceName = QString()) const;
    std::shared_ptr<NewsDatabase> read(const QDomNode& node, const Qvx::Logger* logger) const;
};

} // namespace Qvxqt::News
