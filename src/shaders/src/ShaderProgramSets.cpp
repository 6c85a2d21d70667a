/*
 * Builds the stage sources of a user shader on first request and keeps them in one slot per
 * variant and set. program picks the slot and returns it if filled; otherwise build serves the
 * user's code from a temporary in-memory archive, assembles the skeleton around it and test-builds
 * the result in the current context. Success stores the vertex and fragment sources through
 * ILastValidSources, and failure tries to build from those stored earlier. clear empties the slots
 * so that the next request builds again.
 */
#include "shaders/src/ShaderProgramSets.h"

#include "archive/src/MemoryArchive.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ShaderProgram.h"
#include "shaders/src/ShaderDiagnostics.h"
#include "shaders/src/ShaderVariant.h"
#include "utils/src/SystemInfo.h"

#include <QCoreApplication>
#include <QReadLocker>
#include <QUrl>
#include <QWriteLocker>
#include <atomic>
#include <memory>

namespace Qvx::OGLHelpers {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::ResourceShader", text);
}

// Serves the user's code by URL for the length of one build; unmounted and deleted on every exit.
std::unique_ptr<MemoryArchive> mountBuildArchive(const QString& name)
{
    auto archive = std::make_unique<MemoryArchive>(name);
    if (archive->mount())
        return archive;
    // Another shader with the same URL and version is building right now: keep the two apart.
    static std::atomic<int> counter { 0 };
    // The counter makes the second name unique within the process: "name/1", then "name/2". If
    // this mount fails too, the caller gets null and skips the build.
    archive = std::make_unique<MemoryArchive>(name + QStringLiteral("/") + QString::number(++counter));
    return archive->mount() ? std::move(archive) : nullptr;
}

// Builds the program in the calling thread's context; false without a context or when it does not build.
bool testBuild(const ShaderDescriptions& sources, OglUtils::OglProgramErrors* errors)
{
    QGLManager_* manager = QGLManager_::instance();
    if (!manager)
        return false;
    bool built = false;
    manager->runWithContextData(
        [&](OglUtils::OglContextData& data) { built = createProgram(sources, data.programCache, errors) != nullptr; });
    return built;
}

} // namespace

ShaderProgramSets::ShaderProgramSets() = default;

bool ShaderProgramSets::usesTessellatedSet(int flags)
{
    // NoTessellation is bit 0, so flags 1 or 3 force the standard set, while 0 or 2 leave the
    // choice to the GLSL version and the feature switch.
    return OglUtils::glslVersion() >= 400 && SystemInfo::isFeatureEnabled(SystemInfo::Feature::Tessellation)
        && (flags & NoTessellation) == 0;
}

const ShaderDescriptions& ShaderProgramSets::program(
    int variant, int flags, bool loaded, const UserShader& user, ILastValidSources& lastValid)
{
    const bool tessellated = usesTessellatedSet(flags);
    // at throws std::out_of_range for a variant outside 0 to 5; a negative one becomes a huge
    // index and throws as well.
    Slot& slot = (tessellated ? tessellatedSet : standardSet).at(size_t(variant));
    // The slot counts as filled here too, so a later call with loaded set returns these empty
    // sources until clear has run.
    if (!loaded) {
        QWriteLocker lock(&programsLock);
        slot.sources = ShaderDescriptions();
        slot.filled = true;
        return slot.sources;
    }
    {
        QReadLocker lock(&programsLock);
        if (slot.filled)
            return slot.sources;
    }
    QWriteLocker lock(&programsLock);
    // Another thread may have filled the slot between the release of the read lock and the grant
    // of the write lock, so the flag is tested again.
    if (!slot.filled)
        build(slot, variant, tessellated, user, lastValid);
    return slot.sources;
}

void ShaderProgramSets::build(
    Slot& slot, int variant, bool tessellated, const UserShader& user, ILastValidSources& lastValid)
{
    slot.sources = ShaderDescriptions();
    // Set before anything can fail: a build that ends without sources is not repeated on each
    // call, but waits for the next clear.
    slot.filled = true;
    const std::unique_ptr<MemoryArchive> archive = mountBuildArchive(user.archiveName);
    if (!archive)
        return;
    archive->setData(user.relativePath, user.code);
    const QString userUrl = archive->absoluteUrl(QUrl(user.relativePath)).toString();

    loadSkeletonDescriptions(variant, tessellated, userUrl, user.code, slot.sources);
    OglUtils::OglProgramErrors errors;
    const bool built = testBuild(slot.sources, &errors);
    // This must come before the fallback, which replaces slot.sources and with it the file lists
    // that the log lines refer to.
    if (!slot.reported)
        report(errors, slot.sources);

    const QString vertexName = lastValidVertexSourceName(variant);
    const QString fragmentName = lastValidFragmentSourceName(variant);
    if (built) {
        lastValid.setLastValidSource(vertexName, slot.sources[0].source);
        lastValid.setLastValidSource(fragmentName, slot.sources[4].source);
    } else {
        // UTF-8 both ways: comments and annotation labels of the stored sources come back as they were.
        archive->setData(QStringLiteral("last_valid_vert"), lastValid.lastValidSource(vertexName).toUtf8());
        archive->setData(QStringLiteral("last_valid_frag"), lastValid.lastValidSource(fragmentName).toUtf8());
        ShaderStagePaths paths;
        paths[0] = archive->absoluteUrl(QUrl(QStringLiteral("last_valid_vert"))).toString();
        paths[4] = archive->absoluteUrl(QUrl(QStringLiteral("last_valid_frag"))).toString();
        // The stored sources were already assembled by the build that succeeded, so no
        // placeholders need values.
        const ShaderDefines noDefines;
        loadShaderDescriptions(paths, &noDefines, slot.sources);
        // No error record is passed, since the errors of the user's own code were reported above.
        // If the stored sources do not build either, the slot ends up empty.
        if (!testBuild(slot.sources, nullptr))
            slot.sources = ShaderDescriptions();
        else if (!slot.reported)
            logWarning(
                resourceShaderChannel, tr("Last known valid shader is currently used. Please fix the project shader."));
    }
    if (!slot.reported) {
        logAnnotationErrors(tr("VS Shader parameters/states log:"), slot.sources[0]);
        logAnnotationErrors(tr("FS Shader parameters/states log:"), slot.sources[4]);
    }
    // clear does not reset this, so reloading an edited shader logs nothing more for this slot.
    // The early return without an archive leaves it unset, and a later build can still report.
    slot.reported = true;
}

void ShaderProgramSets::clear()
{
    QWriteLocker lock(&programsLock);
    for (Set* set : { &standardSet, &tessellatedSet }) {
        for (Slot& slot : *set) {
            // References returned by program point into these slots, so they must not be used
            // across this call.
            slot.filled = false;
            slot.sources = ShaderDescriptions();
        }
    }
}

} // namespace Qvx::OGLHelpers
