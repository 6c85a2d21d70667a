#include "shelfagent/src/ParticleResourceKind.h"

#include <mutex>

namespace Qvx {

namespace {
std::mutex& kindMutex()
{
    static std::mutex mutex;
    return mutex;
}

ParticleResourceKind& installedKind()
{
    static ParticleResourceKind kind;
    return kind;
}
} // namespace

void setParticleResourceKind(const ParticleResourceKind& kind)
{
    std::lock_guard<std::mutex> locker(kindMutex());
    installedKind() = kind;
}

ParticleResourceKind particleResourceKind()
{
    std::lock_guard<std::mutex> locker(kindMutex());
    return installedKind();
}

} // namespace Qvx
