#pragma once

#include <QList>
#include <QString>

namespace Qvx {

// Collects what variant walks and their modifiers find wrong, in the order reported. Whoever ran the walk
// decides what the reports mean; `toString` is the text they put into their exception.
class VariantErrorReporter
{
public:
    struct Report
    {
        QString message;
        int severity; // 1 an error, anything else a warning
    };

    void report(const QString& message, int severity);
    void error(const QString& message) { report(message, 1); }
    bool hasReports() const { return !reports_.isEmpty(); }
    const QList<Report>& reports() const { return reports_; }
    // "[ERROR] a. [WARN] b"; a null string when there is no report.
    QString toString() const;

private:
    QList<Report> reports_;
};

// How modifiers report a value they cannot convert: always as an error, through the reporter of the call in
// progress (`SimpleVariantModifier::reporter()`); nothing happens outside a call, where it is null.
void reportVariantError(VariantErrorReporter* reporter, const QString& message);

} // namespace Qvx
