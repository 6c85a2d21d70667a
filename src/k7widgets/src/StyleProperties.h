#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

class QWidget;

// Widgets announce states to the style sheet through dynamic properties. These helpers change a property
// and re-polish the widget only when the value really changes, so that re-applying the same state costs
// nothing. GUI thread only.
namespace Qvx {

// Sets `name` to `value` and re-polishes; false (and no work) when the property already holds `value`. An
// invalid `value` removes a dynamic property and equals an unset one.
bool setStyleProperty(QWidget* widget, const char* name, const QVariant& value);
// Sets every property whose value differs, in key order, and re-polishes once at the end when any changed.
bool setStyleProperties(QWidget* widget, const QMap<QByteArray, QVariant>& properties);
// Unpolishes and polishes the widget with its style, then asks it to repaint.
void repolishWidget(QWidget* widget);

} // namespace Qvx
