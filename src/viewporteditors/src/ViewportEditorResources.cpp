/*
 * Makes the viewport editors' embedded files and the shared shader resources available, and loads
 * shader programs from them. A static object registers the bundle during static initialisation and
 * removes it at exit, and callers may register again.
 */
#include "viewporteditors/src/ViewportEditorResources.h"

#include "oglutils/src/OglContextData.h"
#include "shaders/src/ShaderResources.h"

#include <QUrl>
#include <QtGlobal>

// Q_INIT_RESOURCE and Q_CLEANUP_RESOURCE must be used outside any namespace.
static void registerViewportEditorTree()
{
    Q_INIT_RESOURCE(viewporteditors);
}

static void unregisterViewportEditorTree()
{
    Q_CLEANUP_RESOURCE(viewporteditors);
}

namespace Qvx {

int registerViewportEditorResources()
{
    registerViewportEditorTree();
    initShaderResources();
    // The result is constant and does not report success.
    return 1;
}

int unregisterViewportEditorResources()
{
    // Only this bundle is removed; the shader resources initialised alongside it are left in
    // place.
    unregisterViewportEditorTree();
    return 1;
}

const OglUtils::OglProgram* loadViewportEditorProgram(const char* name, OglUtils::OglContextData& context)
{
    const OGLHelpers::ShaderDefines defines;
    const OGLHelpers::ShaderStageMask stages = OGLHelpers::vertexFragmentStages();
    const OglUtils::OglProgram* program
        = OGLHelpers::loadProgram(QUrl(QStringLiteral("qt:///viewporteditors/") + QLatin1String(name)),
            context.programCache, &defines, nullptr, &stages);
    // A program that exists but failed to link is also reported as null, so callers need a single
    // test.
    return program && program->isLinked() ? program : nullptr;
}

namespace {

struct StaticRegistration
{
    StaticRegistration() { registerViewportEditorResources(); }
    ~StaticRegistration() { unregisterViewportEditorResources(); }
};
const StaticRegistration registration;

} // namespace

} // namespace Qvx
