#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

struct QMetaObject;

namespace Qvx {
class AbstractResource;
}

// The lower-case words the shelf uses for resource usages and kinds: what the database stores in usage tags,
// what a search types and what the import widget turns back into usage flags. Constant tables only: any
// thread may call these, and none fails.
namespace Qvx::ResourcesDB {

// The keyword of one usage flag; empty for 0x4, for combinations and for unknown values.
QString usageKeyword(int usage);
// The keywords of every single flag set in `usages` (bits 0x1 to 0x40000); -1 gives all of them and "".
QSet<QString> usageKeywords(int usages);
// The usages a usage or kind keyword stands for; exact and case-sensitive, 0 when unknown.
int usagesFromKeyword(const QString& keyword);
// The kind keyword of the most derived class only: a subclass of a listed class has none.
QString kindKeyword(const QMetaObject* metaObject);
QString kindKeyword(const AbstractResource& resource);
// The sixteen keywords the search help lists ("export" is left out).
QStringList helpUsageKeywords();

} // namespace Qvx::ResourcesDB
