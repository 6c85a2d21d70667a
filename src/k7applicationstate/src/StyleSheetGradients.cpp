#include "k7applicationstate/src/K7GuiApplication.h"

#include <QRegularExpression>
#include <QStringList>

namespace Qvx {

namespace {

// Coordinates of a gradient that runs from one side of the box to the opposite one.
struct GradientSide
{
    const char* name;
    int x1, y1, x2, y2;
};

constexpr GradientSide kSides[] = {
    { "left", 0, 0, 1, 0 },
    { "right", 1, 0, 0, 0 },
    { "top", 0, 0, 0, 1 },
    { "bottom", 0, 1, 0, 0 },
};

} // namespace

void K7GuiApplication_::styleSheetGradients(QString& line)
{
    // Compiled once: the style-sheet loader passes every line of the sheet through here.
    static const QRegularExpression shorthand(QRegularExpression::anchoredPattern(
        QStringLiteral("^[ \t]*(background[a-z- \t]*):[ \t]*qlineargradient\\(((top|bottom|left|right)[ ]+"
                       "(top|bottom|left|right)([ ]*,[ ]*#[0-9a-fA-F]{3,6} [0-9]{1,3}%)+)\\);")));
    const QRegularExpressionMatch match = shorthand.match(line);
    if (!match.hasMatch())
        return;

    // The end side is matched but not read: the gradient always ends on the side opposite its start.
    const QString start = match.captured(3);
    const GradientSide* side = kSides;
    while (start != QLatin1String(side->name))
        ++side;

    QString result = match.captured(1) + QStringLiteral(": qlineargradient(")
        + QStringLiteral("x1:%1, y1:%2, x2:%3, y2:%4").arg(side->x1).arg(side->y1).arg(side->x2).arg(side->y2);
    QStringList stops = match.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
    stops.removeFirst(); // the two side words
    for (const QString& stop : qAsConst(stops)) {
        const QStringList parts = stop.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString percentage = parts.at(1);
        percentage.chop(1);
        result += QStringLiteral(", stop:%1 %2").arg(percentage.toDouble() / 100.0, 0, 'g', 2).arg(parts.at(0));
    }
    result += QStringLiteral(");");
    line = result;
}

} // namespace Qvx
