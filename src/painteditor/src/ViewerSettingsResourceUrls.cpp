/*
 * Walks a display-settings tree and replaces resource URLs in place with what the converter
 * returns. convertResourceUrls checks the root and sets the converter's source context, then a
 * UrlWalk descends through the records by run-time class.
 */
#include "painteditor/src/ViewerSettingsResourceUrls.h"

#include "data/src/DataException.h"
#include "paintdata/src/DataTweaks.h"
#include "painteditor/src/ViewerSettingsData.h"

namespace Qvx {

namespace {

using PaintData::DataObjectBase;
using PaintData::DataTweakResourceUrl;

class UrlWalk
{
public:
    explicit UrlWalk(PaintData::ResourceUrlConverter& converter)
        : converter_(converter)
    {
    }

    // By run-time class; records holding no URL are left alone.
    void visit(DataObjectBase* record)
    {
        // Null children, such as an unset toolPreview, end the walk of that branch quietly; only a
        // null root is an error.
        if (!record)
            return;
        if (auto* settings = dynamic_cast<ViewerSettingsData*>(record)) {
            for (DataObjectBase* mode : settings->perModeData)
                visit(mode);
            visit(settings->toolPreview.get());
        } else if (auto* material = dynamic_cast<SettingsMaterial*>(record)) {
            for (ShaderData* shader : material->shaders)
                visit(shader);
            convert(material->cubemapUrl);
        } else if (auto* shader = dynamic_cast<ShaderData*>(record)) {
            convert(shader->shaderUrl);
            for (PaintData::DataTweakBase* tweak : shader->tweaks)
                if (auto* url = dynamic_cast<DataTweakResourceUrl*>(tweak))
                    convert(url->value);
        } else if (auto* url = dynamic_cast<DataTweakResourceUrl*>(record)) {
            convert(url->value);
        }
    }

private:
    // If the converter throws, the URLs already visited stay converted, as nothing is rolled back.
    void convert(PaintData::ByteArray& url) { url = converter_.convert(url); }

    PaintData::ResourceUrlConverter& converter_;
};

} // namespace

void convertResourceUrls(Object root, PaintData::ResourceUrlConverter& converter)
{
    if (root.isNull())
        throw DataException("Null object access is invalid.");
    // Set before the walk, so that the first convert call already has the root's context.
    converter.setSourceContext(root.context());
    UrlWalk(converter).visit(root.as<DataObjectBase>());
}

} // namespace Qvx
