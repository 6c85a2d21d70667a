#include "netutils/src/JsonText.h"

#include <json/reader.h>
#include <json/writer.h>
#include <memory>
#include <sstream>

namespace Qvx::NetUtils {

// A reader and a writer keep state while they work, so each call makes its own.

bool parseJson(const QByteArray& text, Json::Value& value)
{
    value = Json::Value();
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        // Too deep a nesting throws instead of failing.
        if (reader->parse(text.constData(), text.constData() + text.size(), &value, &errors))
            return true;
    } catch (const Json::Exception&) {
    }
    value = Json::Value();
    return false;
}

JsonVal parseJson(const QByteArray& text)
{
    JsonVal value;
    parseJson(text, value);
    return value;
}

QByteArray toCompactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream text;
    writer->write(value, &text);
    return QByteArray::fromStdString(text.str());
}

} // namespace Qvx::NetUtils
