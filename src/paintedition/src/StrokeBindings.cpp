/*
 * Keeps a list of input bindings that starts as the defaults and is searched by name.
 */
#include "paintedition/src/StrokeBindings.h"

#include <QCoreApplication>

namespace Qvx {

namespace {

QString tr(const char* text)
{
    // The context string is part of the lookup key, so it must match the one in the translation
    // files.
    return QCoreApplication::translate("StrokeModifier", text);
}

} // namespace

StrokeBindings::StrokeBindings()
    : bindings_(defaults())
{
}

StrokeBindings::~StrokeBindings() = default;

std::vector<StrokeBinding> StrokeBindings::defaults()
{
    // Labels are translated when this runs, so an existing list keeps its language.
    return {
        { "STROKE_FREE_FORM", tr("Use tool"), Qt::NoModifier, Qt::LeftButton, 0 },
        { "STROKE_STRAIGHT_LINES", tr("Draw straight lines"), Qt::ShiftModifier, Qt::LeftButton, 0 },
        { "STROKE_SNAPPED_LINES", tr("Draw snapped straight lines"), Qt::ShiftModifier | Qt::ControlModifier,
            Qt::LeftButton, 0 },
        { "STROKE_WITHOUT_STENCIL", tr("Ignore stencil mask"), Qt::NoModifier, Qt::NoButton, Qt::Key_N },
        { "CONTINUE_ACTION", tr("Resume previous stroke"), Qt::NoModifier, Qt::NoButton, Qt::Key_A },
    };
}

StrokeBinding StrokeBindings::binding(const QString& name) const
{
    for (const StrokeBinding& b : bindings_) {
        if (b.name == name)
            return b;
    }
    return {};
}

void StrokeBindings::setBinding(const StrokeBinding& binding)
{
    // Replacing in place keeps the order and one entry per name; an unknown name is appended
    // below.
    for (StrokeBinding& b : bindings_) {
        if (b.name == binding.name) {
            b = binding;
            return;
        }
    }
    bindings_.push_back(binding);
}

} // namespace Qvx
