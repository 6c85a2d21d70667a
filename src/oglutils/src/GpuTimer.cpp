#include "oglutils/src/GpuTimer.h"

namespace Qvx::OglUtils {

GpuTimer::~GpuTimer()
{
    if (query == 0)
        return;
    // Nobody waits for the result: end the query so that the next timer may begin one, and free it.
    glEndQuery(GL_TIME_ELAPSED);
    glDeleteQueries(1, &query);
}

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
