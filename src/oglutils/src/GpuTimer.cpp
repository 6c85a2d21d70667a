#include "oglutils/src/GpuTimer.h"

namespace Qvx::OglUtils {

void GpuTimer::start()
{
    glGenQueries(1, &query);
    glBeginQuery(GL_TIME_ELAPSED, query);
}

double GpuTimer::stop()
{
    glEndQuery(GL_TIME_ELAPSED);
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
    glDeleteQueries(1, &query);
    query = 0;
    return double(nanoseconds) / 1000000.0;
}

} // namespace Qvx::OglUtils
