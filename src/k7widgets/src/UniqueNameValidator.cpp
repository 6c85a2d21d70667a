#include "k7widgets/src/UniqueNameValidator.h"

#include <QRegularExpressionMatch>
#include <limits>

namespace Qvx {

QString makeUniqueName(const QString& name, const QSet<QString>& names, const QString& separator)
{
    if (!names.contains(name))
        return name;
    static const QRegularExpression numbered(QStringLiteral("^(.*?)(\\d+)$"));
    QString base = name + separator;
    quint64 counter = 1;
    int width = 1;
    const QRegularExpressionMatch match = numbered.match(name);
    if (match.hasMatch()) {
        bool ok = false;
        const quint64 number = match.captured(2).toULongLong(&ok);
        // A number too long for 64 bits is kept as part of the name.
        if (ok && number < std::numeric_limits<quint64>::max()) {
            base = match.captured(1);
            counter = number;
            width = match.captured(2).size();
        }
    }
    QString candidate;
    do {
        ++counter;
        candidate = QStringLiteral("%1%3").arg(base).arg(counter, width, 10, QLatin1Char('0'));
    } while (names.contains(candidate));
    return candidate;
}

UniqueNameValidator::UniqueNameValidator(QObject* parent)
    : QValidator(parent)
    , pattern_(QRegularExpression(QStringLiteral(".*")))
{
}

void UniqueNameValidator::setNames(const QSet<QString>& names)
{
    names_ = names;
}

void UniqueNameValidator::setRegularExpression(const QRegularExpression& expression)
{
    pattern_.setRegularExpression(expression);
}

void UniqueNameValidator::setSeparator(const QString& separator)
{
    separator_ = separator;
}

QValidator::State UniqueNameValidator::validate(QString& input, int& pos) const
{
    if (input.isEmpty())
        return Intermediate;
    if (input.startsWith(QLatin1Char(' ')))
        return Invalid;
    if (input.endsWith(QLatin1Char(' ')))
        return Intermediate;
    const State state = pattern_.validate(input, pos);
    return state == Acceptable && names_.contains(input) ? Intermediate : state;
}

void UniqueNameValidator::fixup(QString& input) const
{
    input = input.trimmed();
    pattern_.fixup(input);
    input = makeUniqueName(input, names_, separator_);
}

} // namespace Qvx
