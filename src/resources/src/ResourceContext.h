#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

namespace Qvx {

class AbstractArchive;

// A named place where resources live, backed by the archive that stores them. The registry creates and
// deletes contexts; resources and URLs keep plain pointers to them. The name, kind and parent never change;
// the archive may be replaced at any time from any thread.
class ResourceContext
{
public:
    ResourceContext(const QString& name, AbstractArchive* archive, int kind, ResourceContext* parent);
    ResourceContext(const ResourceContext&) = delete;
    ResourceContext& operator=(const ResourceContext&) = delete;

    // The parents' names and this one joined by "."; the own name alone with `ownOnly`.
    QString fullName(bool ownOnly = false) const;
    AbstractArchive* archive() const { return archive_.load(); }
    void setArchive(AbstractArchive* archive) { archive_.store(archive); }
    // 0 for ordinary contexts, 1 for the context of an open project.
    int kind() const { return kind_; }
    ResourceContext* parent() const { return parent_; }

    // Lower-cases `text` and turns every character that may not stand in a context name into "_".
    static QString contextNameFromText(const QString& text);
    // What a context name may hold, as shown to users.
    static QStringList contextNameRules();

private:
    const QString name_;
    std::atomic<AbstractArchive*> archive_;
    const int kind_;
    ResourceContext* const parent_;
};

} // namespace Qvx
