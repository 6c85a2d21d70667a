/*
 * Moves widgets between grid cells when the UI mode changes, from positions worked out beforehand.
 * Collecting reads each widget's present cell and its dynamic properties into records; applying
 * looks up a mode in those records and re-adds the widgets there. Collect while the widgets still
 * sit in their edition-mode cells, since the present cell is stored as the way back.
 */
#include "painteditor/src/ModeLayouts.h"

#include <QGridLayout>
#include <QLayout>
#include <QVariantMap>
#include <QWidget>

namespace Qvx {

namespace {

// The grid layout holding `widget` directly, among the grid layouts below its parent widget.
QGridLayout* holdingGrid(QWidget* widget)
{
    QWidget* parent = widget->parentWidget();
    if (!parent)
        return nullptr;
    for (QGridLayout* grid : parent->findChildren<QGridLayout*>())
        if (grid->indexOf(widget) != -1)
            return grid;
    return nullptr;
}

const char* const kCellKeys[] = { "row", "col", "rowspan", "colspan" };

} // namespace

QList<ModeLayoutRecord> collectModeLayouts(
    QWidget* root, const QList<QWidget*>& widgets, const QList<QPair<int, QString>>& modes)
{
    QList<ModeLayoutRecord> records;
    for (const QPair<int, QString>& mode : modes) {
        for (QWidget* widget : widgets) {
            const QVariant target = widget->property((mode.second + QStringLiteral("_layout")).toUtf8().constData());
            // An unset property gives an invalid variant, so widgets that do not move in this mode
            // drop out here.
            if (target.type() != QVariant::String)
                continue;
            QGridLayout* holder = holdingGrid(widget);
            QGridLayout* moved = root->findChild<QGridLayout*>(target.toString());
            if (!holder || !moved)
                continue;
            int row = 0;
            int column = 0;
            int rowSpan = 1;
            int columnSpan = 1;
            holder->getItemPosition(holder->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
            QVariantMap cell { { QStringLiteral("row"), row }, { QStringLiteral("col"), column },
                { QStringLiteral("rowspan"), rowSpan }, { QStringLiteral("colspan"), columnSpan } };
            // Copied before the overrides, so the way back stays intact. A widget at row 2, column
            // 0 with "visualisation_row" 5 gets (2, 0) for mode 1 and (5, 0) for the visualisation
            // mode, both with its own spans.
            const QVariantMap own = cell;
            for (const char* key : kCellKeys) {
                const QVariant value
                    = widget->property((mode.second + QLatin1Char('_') + QLatin1String(key)).toUtf8().constData());
                // The type must be exactly an int; a number stored as a string is ignored and the
                // widget's own value stays.
                if (value.type() == QVariant::Int)
                    cell[QLatin1String(key)] = value;
            }
            ModeLayoutRecord record;
            record.widget = widget;
            record.positions.insert(1,
                GridPosition { holder, own.value(QStringLiteral("row")).toInt(),
                    own.value(QStringLiteral("col")).toInt(), own.value(QStringLiteral("rowspan")).toInt(),
                    own.value(QStringLiteral("colspan")).toInt() });
            record.positions.insert(mode.first,
                GridPosition { moved, cell.value(QStringLiteral("row")).toInt(),
                    cell.value(QStringLiteral("col")).toInt(), cell.value(QStringLiteral("rowspan")).toInt(),
                    cell.value(QStringLiteral("colspan")).toInt() });
            // There is one record per widget and mode, so a widget that moves in two modes has two
            // records, each with the same mode 1 cell.
            records << record;
        }
    }
    return records;
}

void applyModeLayouts(const QList<ModeLayoutRecord>& records, int mode)
{
    for (const ModeLayoutRecord& record : records) {
        const auto found = record.positions.constFind(mode);
        // The pointers are guarded: a widget or layout deleted since collecting reads as null and
        // is skipped.
        if (found == record.positions.constEnd() || !record.widget || !found->layout)
            continue;
        // Adding a widget to a layout takes it out of the one that held it, so no removal is
        // needed first.
        found->layout->addWidget(record.widget, found->row, found->column, found->rowSpan, found->columnSpan);
    }
}

} // namespace Qvx
