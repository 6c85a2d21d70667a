#include "gizmo/src/GizmoResources.h"

#include "oglutils/src/OglContextData.h"
#include "shaders/src/ShaderResources.h"

#include <QUrl>
#include <QtGlobal>

// Q_INIT_RESOURCE and Q_CLEANUP_RESOURCE must be used outside any namespace. Qt keeps one entry per tree, so a
// second registration finds it and adds nothing.
static void registerGizmoTree()
{
    Q_INIT_RESOURCE(gizmo);
}

static void unregisterGizmoTree()
{
    Q_CLEANUP_RESOURCE(gizmo);
}

namespace Qvx {

int registerGizmoResources()
{
    registerGizmoTree();
    initShaderResources();
    return 1;
}

int unregisterGizmoResources()
{
    unregisterGizmoTree();
    return 1;
}

const OglUtils::OglProgram* loadGizmoProgram(
    const char* name, const OGLHelpers::ShaderStageMask& stages, OglUtils::OglContextData& context)
{
    const OGLHelpers::ShaderDefines defines;
    const OglUtils::OglProgram* program = OGLHelpers::loadProgram(
        QUrl(QStringLiteral("qt:///gizmo/") + QLatin1String(name)), context.programCache, &defines, nullptr, &stages);
    return program && program->isLinked() ? program : nullptr;
}

namespace {

// Registered at load, unregistered at exit.
struct StaticRegistration
{
    StaticRegistration() { registerGizmoResources(); }
    ~StaticRegistration() { unregisterGizmoResources(); }
};
const StaticRegistration registration;

} // namespace

} // namespace Qvx
