#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace Qvx {

class AbstractResource;
class ResourceContext;

// The particle effects' resource kind as the shelf loads it: the particle module fills it in when it exists;
// until then no shelf file is taken for a particle effect. Set on the GUI thread before crawls start; read
// from any thread.
struct ParticleResourceKind
{
    // "pkfx" (compared ignoring case).
    QStringList suffixes;
    // The kind's meta-object class name.
    QByteArray className;
    // A new, valid, not yet owned resource of the file with its "originUrl" property set, or null.
    std::function<AbstractResource*(const QString& name, const QUrl& url, ResourceContext* context)> createFromUrl;
};

// An empty kind (no suffixes) removes it.
void setParticleResourceKind(const ParticleResourceKind& kind);
ParticleResourceKind particleResourceKind();
// How many times the kind was set: what was derived from an older count is stale.
quint64 particleResourceKindChanges();

} // namespace Qvx
