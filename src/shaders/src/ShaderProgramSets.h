#pragma once

// The programs a user shader becomes: for each of the two sets (without and with tessellation stages) and
// each of the six variants, the assembled stage sources, built once per load around the user's code and
// test-compiled on the calling thread's context. A variant that does not build falls back to the sources of
// its last successful build, kept by the owner (the shader resource's meta data); compile logs, the fallback
// warning and annotation errors are logged once per variant and set for the life of the object.
//
// Threads: `program` may run on any thread that has a context of the OpenGL manager; `clear` on any thread.
// `programsLock` guards both sets: filled slots are shared under its read lock, and a whole first build
// (both GL tasks included) and every `clear` hold it for writing, so builds of one shader are serialised and
// never race with a load or unload.
#include "oglutils/src/ShaderDescription.h"

#include <QByteArray>
#include <QReadWriteLock>
#include <QString>
#include <array>

namespace Qvx::OGLHelpers {

// Where the sources of each variant's last successful build live between builds.
class ILastValidSources
{
public:
    virtual ~ILastValidSources() = default;
    // Empty when nothing is stored under the name.
    virtual QString lastValidSource(const QString& name) = 0;
    virtual void setLastValidSource(const QString& name, const QString& source) = 0;
};

class ShaderProgramSets
{
public:
    enum Flag : int
    {
        NoTessellation = 1, // the standard set even where tessellation is available
    };

    // The user's file as one build sees it.
    struct UserShader
    {
        QByteArray code;
        // Names the in-memory archive the code is served from during the build: distinct per resource URL and
        // version, for instance "<authority>/<relative path>/<version>".
        QString archiveName;
        // Where the code sits in that archive ("shaders/my.glsl").
        QString relativePath;
    };

    ShaderProgramSets();
    ShaderProgramSets(const ShaderProgramSets&) = delete;
    ShaderProgramSets& operator=(const ShaderProgramSets&) = delete;

    // Whether `program` with these flags uses the tessellated set: GLSL 400 or later, the tessellation
    // feature on, and no NoTessellation.
    static bool usesTessellatedSet(int flags);

    // The sources of the variant (0 to 5) in the set the flags choose; valid until the next `clear`. Without
    // `loaded` the slot is filled with empty sources. Callers build the GL program with `createProgram`, which
    // finds it in their context's program cache.
    const ShaderDescriptions& program(
        int variant, int flags, bool loaded, const UserShader& user, ILastValidSources& lastValid);

    // Empties every slot of both sets; the logged-once flags stay.
    void clear();

private:
    struct Slot
    {
        bool filled = false;
        bool reported = false;
        ShaderDescriptions sources;
    };
    using Set = std::array<Slot, 6>;

    void build(Slot& slot, int variant, bool tessellated, const UserShader& user, ILastValidSources& lastValid);

    QReadWriteLock programsLock;
    Set standardSet;
    Set tessellatedSet;
};

} // namespace Qvx::OGLHelpers
