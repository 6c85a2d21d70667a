#pragma once

// Widgets that sit in another grid cell in some UI modes: a widget declares, by dynamic properties, the grid
// layout it moves to in a mode ("<mode>_layout", an object name) and the cell there ("<mode>_row", "_col",
// "_rowspan", "_colspan"; missing ones keep the widget's own cell). collectModeLayouts records, once, where each
// such widget sits in the edition mode and where it goes in the others; applyModeLayouts moves the widgets of a
// mode there.
//
// GUI thread only.
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>

class QGridLayout;
class QWidget;

namespace Qvx {

struct GridPosition
{
    QPointer<QGridLayout> layout;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

struct ModeLayoutRecord
{
    QPointer<QWidget> widget;
    // By UI mode (1 the edition mode, 2 the visualisation mode).
    QMap<int, GridPosition> positions;
};

// `root` is the widget whose descendants the target layouts are searched among; `modes` pairs a UI mode value
// with the name its properties use ("visualisation"). Widgets without the layout property, outside any grid, or
// naming a layout that does not exist are left out.
QList<ModeLayoutRecord> collectModeLayouts(
    QWidget* root, const QList<QWidget*>& widgets, const QList<QPair<int, QString>>& modes);

// Every recorded widget that has a position for `mode` is put into that cell; the others stay where they are.
void applyModeLayouts(const QList<ModeLayoutRecord>& records, int mode);

} // namespace Qvx
