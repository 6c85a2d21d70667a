/*
 * Builds the dotted name of a context from its chain of parents, and turns free text into a form
 * that may serve as a context name.
 */
#include "resources/src/ResourceContext.h"

#include <QCoreApplication>
#include <QRegExp>

namespace Qvx {

ResourceContext::ResourceContext(const QString& name, AbstractArchive* archive, int kind, ResourceContext* parent)
    : name_(name)
    , archive_(archive)
    , kind_(kind)
    , parent_(parent)
{
}

QString ResourceContext::fullName(bool ownOnly) const
{
    if (ownOnly || !parent_)
        return name_;
    // A context c under b under a gives "a.b.c"; the recursion ends at the context without a
    // parent.
    return parent_->fullName() + QLatin1Char('.') + name_;
}

QString ResourceContext::contextNameFromText(const QString& text)
{
    static const QString allowed = QStringLiteral("a-z0-9_\\-");
    QString name = text.toLower();
    // "My Shelf.2" becomes "my_shelf_2": the dot goes too, as fullName uses it as separator.
    name.replace(QRegExp(QStringLiteral("[^%1]").arg(allowed)), QStringLiteral("_"));
    return name;
}

QStringList ResourceContext::contextNameRules()
{
    return {
        QCoreApplication::translate("Qvx::ResourceContext", "lowercase letters"),
        QCoreApplication::translate("Qvx::ResourceContext", "numbers"),
        QCoreApplication::translate("Qvx::ResourceContext", "underscores"),
        QCoreApplication::translate("Qvx::ResourceContext", "hyphens"),
    };
}

} // namespace Qvx
