#include "data/src/FilteredVisitor.h"

#include "data/src/DataClassType.h"

#include <QUrl>
#include <vector>

namespace Qvx {

namespace {

// Names made of these characters resolve as a plain "/name" step; others go through URL resolution.
bool isPlainName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

QUrl asFolder(const QString& path)
{
    QUrl url(path, QUrl::TolerantMode);
    const QString p = url.path();
    if (!p.endsWith(QLatin1Char('/')))
        url.setPath(p + QLatin1Char('/'));
    return url;
}

// How one pattern is tested. Wildcards of the form "*literal" (the patterns documents use, "*/uid") and fixed
// strings are answered by string comparison, with the same result as QRegExp::exactMatch.
enum class Test
{
    Search, // QRegularExpression, anywhere
    Exact, // QRegExp::exactMatch
    Suffix, // wildcard "*literal"
    Equal, // fixed string
    NoSuffix, // regular expression "(?<!literal)...(?<!literal)$": ends with none of them, ignoring case
    NoPrefix, // regular expression "^(?!literal)": does not start with it, ignoring case
};

struct Compiled
{
    Test test;
    QString literal;
    QStringList literals;
};

// The negative look-arounds the script trees prune with, run on every member of a document, cost a regular
// expression search each; these shapes with plain literals are answered by string comparison instead. A path
// ending in a newline (where "$" has two places to match) still goes to the expression.
bool isPlainLiteral(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        const bool ok
            = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '/';
        if (!ok)
            return false;
    }
    return true;
}

bool parseLookBehinds(const QString& pattern, QStringList& literals)
{
    static const QLatin1String open("(?<!");
    if (!pattern.endsWith(QLatin1Char('$')))
        return false;
    int at = 0;
    const int end = pattern.size() - 1;
    while (at < end) {
        if (!pattern.midRef(at).startsWith(open))
            return false;
        const int close = pattern.indexOf(QLatin1Char(')'), at + open.size());
        if (close < 0 || close >= end)
            return false;
        const QString literal = pattern.mid(at + open.size(), close - at - open.size());
        if (!isPlainLiteral(literal))
            return false;
        literals.append(literal);
        at = close + 1;
    }
    return !literals.isEmpty();
}

bool hasWildcardCharacters(const QString& text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char('\\'))
            return true;
    }
    return false;
}

Compiled compile(const QString& pattern, int syntax)
{
    if (syntax == 0) {
        QStringList literals;
        if (parseLookBehinds(pattern, literals))
            return { Test::NoSuffix, QString(), literals };
        static const QLatin1String lookAhead("^(?!");
        if (pattern.startsWith(lookAhead) && pattern.endsWith(QLatin1Char(')'))) {
            const QString literal = pattern.mid(lookAhead.size(), pattern.size() - lookAhead.size() - 1);
            if (isPlainLiteral(literal))
                return { Test::NoPrefix, literal, {} };
        }
    }
    if (syntax == QRegExp::FixedString)
        return { Test::Equal, pattern, {} };
    if ((syntax == QRegExp::Wildcard || syntax == QRegExp::WildcardUnix) && pattern.startsWith(QLatin1Char('*'))
        && !hasWildcardCharacters(pattern.mid(1)))
        return { Test::Suffix, pattern.mid(1), {} };
    return { syntax == 0 ? Test::Search : Test::Exact, QString(), {} };
}

} // namespace

QString resolveMemberPath(const QString& path, const QString& memberName)
{
    return asFolder(path).resolved(QUrl(memberName, QUrl::TolerantMode)).toString();
}

QString parentMemberPath(const QString& path)
{
    QString up = asFolder(path).resolved(QUrl(QStringLiteral(".."))).toString();
    up.chop(1);
    return up;
}

struct FilteredVisitor::Impl_
{
    std::vector<Pattern> patterns;
    std::vector<Compiled> tests;
    QString path;
    // Per open member, what to restore when it closes: the path length before it, or the whole path when the
    // member was resolved as a URL (its path need not extend the previous one).
    struct Level
    {
        int length = 0;
        QString saved;
        bool url = false;
    };
    std::vector<Level> levels;
    int urlLevels = 0;
    bool skip = false;

    bool matches()
    {
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            bool hit = false;
            switch (tests[i].test) {
            case Test::Search:
                hit = patterns[i].regularExpression.match(path).hasMatch();
                break;
            case Test::Exact:
                hit = patterns[i].regExp.exactMatch(path);
                break;
            case Test::Suffix:
                hit = path.endsWith(tests[i].literal, Qt::CaseSensitive);
                break;
            case Test::Equal:
                hit = path == tests[i].literal;
                break;
            case Test::NoSuffix:
                if (path.endsWith(QLatin1Char('\n'))) {
                    hit = patterns[i].regularExpression.match(path).hasMatch();
                } else {
                    hit = true;
                    for (const QString& literal : tests[i].literals) {
                        if (path.endsWith(literal, Qt::CaseInsensitive)) {
                            hit = false;
                            break;
                        }
                    }
                }
                break;
            case Test::NoPrefix:
                hit = !path.startsWith(tests[i].literal, Qt::CaseInsensitive);
                break;
            }
            if (hit)
                return true;
        }
        return false;
    }
};

FilteredVisitor::FilteredVisitor(const QStringList& patterns, int syntax)
    : d(std::make_unique<Impl_>())
{
    d->path.reserve(256);
    for (const QString& text : patterns) {
        Pattern p;
        p.syntax = syntax;
        if (syntax == 0)
            p.regularExpression = QRegularExpression(text, QRegularExpression::CaseInsensitiveOption);
        else
            p.regExp = QRegExp(text, Qt::CaseSensitive, QRegExp::PatternSyntax(syntax));
        d->patterns.push_back(std::move(p));
        d->tests.push_back(compile(text, syntax));
    }
}

FilteredVisitor::~FilteredVisitor() = default;

QString FilteredVisitor::currentPath() const
{
    return d->path;
}

bool FilteredVisitor::beginMember(const DataMemberType& member)
{
    // Identifier names below identifier names resolve to "/name" appended; anything else (and everything below
    // it, since the path may then hold a query or a scheme) goes through URL resolution.
    if (d->urlLevels == 0 && isPlainName(member.name)) {
        d->levels.push_back({ d->path.size(), QString(), false });
        d->path += QLatin1Char('/');
        d->path += QLatin1String(member.name.data(), static_cast<int>(member.name.size()));
    } else {
        d->levels.push_back({ 0, d->path, true });
        ++d->urlLevels;
        d->path = resolveMemberPath(d->path, QString::fromStdString(member.name));
    }
    if (!d->patterns.empty() && d->matches()) {
        d->skip = true;
        return false;
    }
    return filteredBeginMember(member);
}

void FilteredVisitor::endMember(const DataMemberType& member)
{
    if (!d->skip)
        filteredEndMember(member);
    d->skip = false;
    if (d->levels.empty())
        return;
    // Going up restores the path the member started from: the same as resolving ".." for identifier names, and
    // it keeps odd names (with ":", "?" or "#") from leaving a stray path behind for the following members.
    Impl_::Level& level = d->levels.back();
    if (level.url) {
        d->path = level.saved;
        --d->urlLevels;
    } else {
        d->path.truncate(level.length);
    }
    d->levels.pop_back();
}

} // namespace Qvx
