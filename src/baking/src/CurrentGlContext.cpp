/*
 * Passes Qt's current context around as an opaque pointer and ties callbacks to its destruction
 * signal; a null context drops the callback unrun.
 */
#include "baking/src/CurrentGlContext.h"

#include <QOpenGLContext>

namespace Qvx::Baking {

const void* currentGlContext()
{
    return QOpenGLContext::currentContext();
}

void whenGlContextEnds(const void* context, std::function<void()> done)
{
    auto* qtContext = const_cast<QOpenGLContext*>(static_cast<const QOpenGLContext*>(context));
    if (!qtContext)
        return;
    QObject::connect(qtContext, &QOpenGLContext::aboutToBeDestroyed, qtContext, std::move(done), Qt::DirectConnection);
}

} // namespace Qvx::Baking
