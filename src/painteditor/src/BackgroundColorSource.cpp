/*
 * Answers fixed default gradient colours through virtual methods a subclass can replace, and holds
 * one process-wide pointer to the installed source, which install() sets without emitting a signal
 * or taking ownership.
 */
#include "painteditor/src/BackgroundColorSource.h"

namespace Qvx {

namespace {
BackgroundColorSource* g_installed = nullptr;
}

BackgroundColorSource* BackgroundColorSource::installed()
{
    return g_installed;
}

void BackgroundColorSource::install(BackgroundColorSource* source)
{
    g_installed = source;
}

BackgroundColorSource::BackgroundColorSource(QObject* parent)
    : QObject(parent)
{
}

BackgroundColorSource::~BackgroundColorSource() = default;

QColor BackgroundColorSource::topBackgroundColor() const
{
    return QColor(36, 36, 37);
}

QColor BackgroundColorSource::bottomBackgroundColor() const
{
    return QColor(36, 36, 37);
}

} // namespace Qvx
