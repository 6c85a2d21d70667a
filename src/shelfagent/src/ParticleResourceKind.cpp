/*
 * Stores one particle kind behind a mutex and hands out copies, so a reader never shares it with a
 * writer.
 */
#include "shelfagent/src/ParticleResourceKind.h"

#include <atomic>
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

std::atomic<quint64> g_changes { 0 };
} // namespace

void setParticleResourceKind(const ParticleResourceKind& kind)
{
    std::lock_guard<std::mutex> locker(kindMutex());
    installedKind() = kind;
    // Counted after the assignment, so whoever sees the new count also reads the new kind.
    ++g_changes;
}

quint64 particleResourceKindChanges()
{
    return g_changes.load();
}

ParticleResourceKind particleResourceKind()
{
    std::lock_guard<std::mutex> locker(kindMutex());
    return installedKind();
}

} // namespace Qvx
