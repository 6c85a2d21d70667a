/*
 * Keeps the installed service in one static pointer and substitutes a do-nothing object for null,
 * so callers need no check.
 */
#include "paintedition/src/StrokeStatistics.h"

namespace Qvx {

namespace {

IStrokeStatistics*& installed()
{
    static IStrokeStatistics* statistics = nullptr;
    return statistics;
}

} // namespace

IStrokeStatistics& strokeStatistics()
{
    static IStrokeStatistics none;
    return installed() ? *installed() : none;
}

void setStrokeStatistics(IStrokeStatistics* statistics)
{
    installed() = statistics;
}

} // namespace Qvx
