// Starts GLEW on the current context. Kept apart from the Qt context code because Qt's GL headers
// undefine GLEW's macros when they follow glew.h.
#include <GL/glew.h>

#include <QString>

namespace Qvx {

QString startGlewForTests()
{
    // Experimental mode would report extensions that Mesa does not have; core entry points resolve without it.
    glewExperimental = GL_FALSE;
    const GLenum code = glewInit();
    if (code != GLEW_OK)
        return QStringLiteral("glewInit failed: %1").arg(reinterpret_cast<const char*>(glewGetErrorString(code)));
    // glewInit may leave an error behind on some drivers; tests start from a clean error state.
    while (glGetError() != GL_NO_ERROR) {
    }
    return QString();
}

} // namespace Qvx
