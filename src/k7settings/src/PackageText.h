#pragma once

#include <QString>

namespace Qvx {

// The text of a procedural package (an input's label or description) in the user's language: the first
// non-empty translation of the installed package-text translators. None is installed yet, so the text comes
// back as it stands. Any thread.
QString translatePackageText(const QString& text);

} // namespace Qvx
