#pragma once

#include <QString>
#include <QVarLengthArray>

namespace Qvx {

// A dotted version ("1.10.2"): the integers before the first part that is not one, compared part by part, so
// that 1.10 is above 1.9 and a proper prefix is below ("1.1" < "1.1.7"). "" and "abc" hold no integer and
// are below every other version.
struct VersionNumber
{
    VersionNumber() = default;
    explicit VersionNumber(const QString& text);

    QString text;
    QVarLengthArray<int, 4> numbers;

    bool operator<(const VersionNumber& other) const;
    bool isEmpty() const { return numbers.isEmpty(); }
};

// The version of the script interface that plug-ins check against: 1.1.7.
const VersionNumber& scriptingApiVersion();
constexpr int kScriptingMajorVersion = 1;
constexpr int kScriptingMinorVersion = 1;
constexpr int kScriptingPatchVersion = 7;

} // namespace Qvx
