#pragma once

#include <QRegularExpressionValidator>
#include <QSet>
#include <QValidator>

namespace Qvx {

// `name` unchanged when it is not in `names`; otherwise the name numbered anew: a trailing number counts up in
// its own width ("Layer 09" gives "Layer 10", "Mask 007" with "Mask 008" taken gives "Mask 009"), a name
// without one gets `separator` and 2 ("Fill" gives "Fill 2").
QString makeUniqueName(const QString& name, const QSet<QString>& names, const QString& separator = QStringLiteral(" "));

// Validates name fields: a name already in use, an empty one or one with a trailing space is intermediate, so
// it cannot be confirmed until fixup numbers it; a leading space is invalid; the pattern (".*" unless set)
// decides the rest. GUI thread only.
class UniqueNameValidator : public QValidator
{
public:
    explicit UniqueNameValidator(QObject* parent = nullptr);

    void setNames(const QSet<QString>& names);
    void setRegularExpression(const QRegularExpression& expression);
    void setSeparator(const QString& separator);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    QSet<QString> names_;
    QString separator_ = QStringLiteral(" ");
    QRegularExpressionValidator pattern_;
};

} // namespace Qvx
