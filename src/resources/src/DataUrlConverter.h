#pragma once

#include "paintdata/src/PaintDataResourceUrls.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <string>

namespace Qvx {

class AbstractArchive;
class DataContext;
class Object;
class ResourceContext;
class ResourceList;
class ResourceUrl;

// The one pass every stored resource URL text of a document or preset goes through when it is saved, loaded
// or relocated: it gives the form the operation needs, records the referenced resources in a collector, and
// copies their version data into a target archive so that the saved project can rebuild them elsewhere.
// Answers are cached per input text, so a text is looked up and copied once per converter.
//
// Made for one save or load and used by one thread; the registry and archives lock for themselves.
class DataUrlConverter : public PaintData::ResourceUrlConverter
{
public:
    enum Mode : int
    {
        ABSOLUTE_URLS = 0,
        RELATIVE_URLS = 1,
        REBASED_ABSOLUTE_URLS = 2,
        REBASED_RELATIVE_URLS = 3,
    };

    explicit DataUrlConverter(int mode);

    int mode() const { return mode_; }
    void setArchive(AbstractArchive* archive) { archive_ = archive; }
    void setCollector(ResourceList* collector) { collector_ = collector; }
    // The source context S: the resource context a data context carries as its user data.
    void setSourceContext(DataContext* context) override;
    void setSourceContext(const Object& data);
    void setSourceContext(ResourceContext* context) { source_ = context; }
    ResourceContext* sourceContext() const { return source_; }

    // Throws save_resource_error when a saving conversion finds the resource nowhere; nothing is cached then.
    std::string convert(const std::string& text) override;
    QString convert(const QString& text);

    // Copies the version data the URL names into `target` ("resources/<version>"), with its meta data; true
    // when it is there afterwards. An entry written short is discarded, never left half-written.
    static bool copyVersionData(const ResourceUrl& url, AbstractArchive* target);

    // How many conversions ran (cache misses); for checking that a text is converted once.
    int conversionCount() const { return conversions_; }

private:
    std::string convertUncached(const std::string& text);

    int mode_;
    AbstractArchive* archive_ = nullptr;
    ResourceList* collector_ = nullptr;
    ResourceContext* source_ = nullptr;
    std::map<std::string, std::string> cache_;
    int conversions_ = 0;
};

} // namespace Qvx
