/*
 * Turns the XML of a news database into records and dictionaries. Data flows from readFile through
 * readData, which parses the bytes into a DOM, to read, which checks the root element and its
 * version and then walks the top-level elements. One ReadPass serves the whole walk: readElement
 * resolves aliases and hands other elements to a reader chosen by tag name, and those readers call
 * readElement again for nested elements. Because they share one alias table, an alias must be
 * defined earlier in the document than it is used.
 */
#include "news/src/NewsDatabaseReader.h"

#include "log/src/Logger.h"
#include "news/src/ExprCondition.h"
#include "news/src/JoinCondition.h"
#include "news/src/NewsKeywords.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QTextStream>
#include <QUrl>
#include <map>
#include <optional>

namespace Qvxqt::News {

namespace {

// What one element was read as; an alias stands for the very same parts.
struct ElementResult
{
    // At most one member is set, according to the tag; an unknown tag or a rejected element leaves
    // all of them empty, and callers skip what they cannot use.
    std::shared_ptr<NewsDatabaseRecord> record;
    std::shared_ptr<Condition> condition;
    // Held by value, but its root is a shared pointer, so copies still share one content tree.
    std::optional<NewsDocument> document;
    std::shared_ptr<NewsDocument::Item> item;
    std::shared_ptr<Dictionary> dictionary;
};

constexpr int kDatabaseVersion = 2;

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

void report(const Qvx::Logger* logger, const QString& message)
{
    // A null logger is allowed and drops the message.
    if (logger)
        logger->warning(std::string()) << utf8(message);
}

class ReadPass
{
public:
    explicit ReadPass(const Qvx::Logger* logger)
        : logger_(logger)
    {
    }

    ElementResult readElement(const QDomElement& element)
    {
        const QString alias = element.attribute(QStringLiteral("alias"));
        // An element counts as a reference only if alias is its sole attribute and it has no child
        // nodes. With another attribute or any content it is a definition, even when the alias is
        // already known.
        if (!alias.isEmpty() && !element.hasChildNodes() && element.attributes().count() == 1) {
            const auto found = aliases_.find(alias);
            if (found != aliases_.end())
                return found->second;
            // Reading goes on after the report: the element is treated as an ordinary one and its
            // result is stored under the alias. The same missing name is therefore reported once
            // per pass.
            report(logger_, QStringLiteral("Alias '%1' not found").arg(alias));
        }
        ElementResult result = readByName(element);
        // Stored after the children were read: an element cannot refer to itself, and a later definition wins.
        if (!alias.isEmpty())
            aliases_[alias] = result;
        return result;
    }

private:
    ElementResult readByName(const QDomElement& element)
    {
        ElementResult result;
        const QString name = element.tagName();
        if (name == QLatin1String("news")) {
            result.record = readRecord(element);
        } else if (name == QLatin1String("cond")) {
            result.condition = readCondition(element);
        } else if (name == QLatin1String("textDoc")) {
            NewsDocument document;
            document.root = std::make_shared<NewsDocument::Composite>();
            readChildren(element, *document.root);
            result.document = document;
        } else if (name == QLatin1String("dict")) {
            result.dictionary = readDictionary(element);
        } else if (name == QLatin1String("text")) {
            auto text = std::make_shared<NewsDocument::Text>();
            text->text = innerMarkup(element);
            result.item = text;
        } else if (name == QLatin1String("title")) {
            result.item = composite<NewsDocument::Title>(element);
        } else if (name == QLatin1String("list")) {
            result.item = composite<NewsDocument::List>(element);
        } else if (name == QLatin1String("group")) {
            auto group = composite<NewsDocument::Group>(element);
            group->title = element.attribute(QStringLiteral("title"));
            result.item = group;
        }
        return result;
    }

    std::shared_ptr<NewsDatabaseRecord> readRecord(const QDomElement& element)
    {
        auto record = std::make_shared<NewsDatabaseRecord>();
        bool hasDocument = false;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            ElementResult r = readElement(child);
            // When several children give a condition or a document, the last one wins.
            if (r.condition)
                record->condition = r.condition;
            if (r.document) {
                // This copy lets the type be set below for this record alone, even if the document
                // came from an alias that other records use too.
                record->document = *r.document;
                hasDocument = true;
            }
        }
        // The type is an attribute of the news element, not of textDoc, and is applied only if a
        // document was found.
        if (hasDocument)
            record->document.type = typeFromKeyword(utf8(element.attribute(QStringLiteral("type"))));
        return record;
    }

    std::shared_ptr<Condition> readCondition(const QDomElement& element)
    {
        const std::string op = utf8(element.attribute(QStringLiteral("op")));
        std::shared_ptr<Condition> condition;
        // The same op attribute holds either a join or a comparison keyword; joins are tried
        // first, and an op that is neither rejects the condition.
        const int join = joinFromKeyword(op);
        const int expr = operatorFromKeyword(op);
        if (join != JoinCondition::InvalidJoin) {
            auto joined = std::make_shared<JoinCondition>(join);
            for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                ElementResult r = readElement(c);
                // Children that did not give a condition are left out, so a join can end up with
                // fewer entries than the XML has, or none.
                if (r.condition)
                    joined->conditions.push_back(r.condition);
            }
            condition = joined;
        } else if (expr != ExprCondition::InvalidOperator) {
            // The attribute has to be present but may be empty. Exist needs no right operand and
            // then stores an empty string.
            if (!element.hasAttribute(QStringLiteral("left")))
                return nullptr;
            if (!element.hasAttribute(QStringLiteral("right")) && expr != ExprCondition::Exist)
                return nullptr;
            condition = std::make_shared<ExprCondition>(utf8(element.attribute(QStringLiteral("left"))), expr,
                utf8(element.attribute(QStringLiteral("right"))));
        } else {
            return nullptr;
        }
        const QString negated = element.attribute(QStringLiteral("not"));
        // Exactly "1", or "true" in any letter case, negates; any other text, such as "yes",
        // leaves the condition as it is.
        condition->negated
            = negated == QLatin1String("1") || negated.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return condition;
    }

    static std::shared_ptr<Dictionary> readDictionary(const QDomElement& element)
    {
        const QString name = element.attribute(QStringLiteral("name"));
        if (name.isEmpty())
            return nullptr;
        auto dictionary = std::make_shared<Dictionary>(utf8(name));
        // Variables are read directly and not through readElement, so aliases have no effect on
        // them.
        for (QDomElement v = element.firstChildElement(QStringLiteral("variable")); !v.isNull();
             v = v.nextSiblingElement(QStringLiteral("variable"))) {
            const QString variableName = v.attribute(QStringLiteral("name"));
            // Duplicates follow setVariable: a later value replaces an earlier one, and a later
            // empty or missing value removes it.
            if (!variableName.isEmpty())
                dictionary->setVariable(utf8(variableName), { utf8(v.attribute(QStringLiteral("value"))), {} });
        }
        return dictionary;
    }

    template <typename T> std::shared_ptr<T> composite(const QDomElement& element)
    {
        auto made = std::make_shared<T>();
        readChildren(element, *made);
        return made;
    }

    void readChildren(const QDomElement& element, NewsDocument::Composite& into)
    {
        for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            ElementResult r = readElement(c);
            // Elements that are not document items, such as a cond, are dropped here, although an
            // alias they define is still recorded.
            if (r.item)
                into.children.push_back(r.item);
        }
    }

    // The element as the DOM writes it, between its start and end tags: rich-text markup stays as XML text.
    static QString innerMarkup(const QDomElement& element)
    {
        QString written;
        QTextStream stream(&written);
        element.save(stream, 0);
        stream.flush();
        const QString start = QStringLiteral("<%1>").arg(element.tagName());
        const QString end = QStringLiteral("</%1>").arg(element.tagName());
        int from = written.indexOf(start);
        from = from < 0 ? 0 : from + start.size();
        // The last end tag is searched for, so a nested element of the same name stays inside the
        // result. For a text element holding just "ab", the start tag takes 6 characters, from is
        // 6, to is 8, and the 2 characters between are returned.
        int to = written.lastIndexOf(end);
        if (to < from)
            to = written.size();
        return written.mid(from, to - from);
    }

    const Qvx::Logger* logger_;
    std::map<QString, ElementResult> aliases_;
};

void reportSyntaxError(const Qvx::Logger* logger, const QString& source, int line, int column, const QString& message)
{
    const char* context = "Qvxqt::News::NewsDatabaseReader";
    if (!source.isEmpty()) {
        report(logger,
            QCoreApplication::translate(context, "Error when parsing content from %1(%2;%3): %4")
                .arg(source)
                .arg(line)
                .arg(column)
                .arg(message));
    } else {
        report(logger,
            QCoreApplication::translate(context, "Error when parsing XML content (%1;%2): %3")
                .arg(line)
                .arg(column)
                .arg(message));
    }
}

} // namespace

std::shared_ptr<NewsDatabase> NewsDatabaseReader::readFile(const QString& path, const Qvx::Logger* logger) const
{
    const QUrl url(path);
    // A plain path has no file scheme and is used unchanged.
    const QString localPath = url.isLocalFile() ? url.toLocalFile() : path;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    // Passes the path as the caller wrote it, so a syntax error names the file URL rather than the
    // converted path.
    return readData(file.readAll(), logger, path);
}

std::shared_ptr<NewsDatabase> NewsDatabaseReader::readData(
    const QByteArray& data, const Qvx::Logger* logger, const QString& sourceName) const
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // The false turns namespace processing off, so tag names are compared as written, prefix
    // included.
    if (!document.setContent(data, false, &message, &line, &column)) {
        reportSyntaxError(logger, sourceName, line, column, message);
        return nullptr;
    }
    return read(document, logger);
}

std::shared_ptr<NewsDatabase> NewsDatabaseReader::read(const QDomNode& node, const Qvx::Logger* logger) const
{
    // Looks among the direct children of the node, so callers pass the document or another parent,
    // not the newsdb element itself.
    const QDomElement root = node.firstChildElement(QStringLiteral("newsdb"));
    if (root.isNull())
        return nullptr;
    bool ok = false;
    const int version = root.attribute(QStringLiteral("version")).toInt(&ok, 10);
    // A missing version, or one that is not a whole number such as "2.0", fails the conversion and
    // is refused like a wrong version.
    if (!ok || version != kDatabaseVersion)
        return nullptr;
    auto database = std::make_shared<NewsDatabase>();
    ReadPass pass(logger);
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // A top-level cond or textDoc adds nothing to the database itself, but its alias becomes
        // available to the elements after it.
        ElementResult r = pass.readElement(e);
        // A later dictionary of the same name replaces the earlier one whole; their variables are
        // not merged.
        if (r.dictionary)
            database->dictionaries_[r.dictionary->name()] = r.dictionary;
        if (r.record)
            database->records_.push_back(r.record);
    }
    return database;
}

} // namespace Qvxqt::News
