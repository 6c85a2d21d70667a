/*
 * Switches a database image between two pixel sources, a shared canvas and a file, and finds out
 * which file it came from. Setting one source forgets the other, so `canvas` and `filePath` are
 * not both set. Each change edits the element in its own transaction between the two signals, and
 * asking for the source already in place does nothing and emits nothing.
 */
#include "iray/src/Image.h"

#include "iray/src/Canvas.h"
#include "iray/src/IRayCanvas.h"
#include "iray/src/LogMgr.h"
#include "iray/src/SceneElement.h"

#include <QFileInfo>

namespace Qvx {
namespace IRay {

namespace {

constexpr const char* defaultImagePrefix = "MI_default_image_";

} // namespace

struct Image::Impl_
{
    Impl_(Context* context_, const std::string& name)
        : context(toIRayContext(context_))
        , element(context_, name)
    {
    }

    void warn(const std::string& text) const
    {
        // The context is null when the one passed in is not a path-tracer context; the text is
        // then dropped.
        if (context != nullptr && context->logMgr())
            context->logMgr()->message(text.c_str(), nullptr, 1);
    }

    IRayContext* context;
    SceneElementProxy<ptsdk::IImage> element;
    std::shared_ptr<Canvas> canvas;
    ptsdk::Handle<IRayCanvas> irayCanvas;
    std::string filePath;
};

Image::Image(Context* context, const std::string& name)
    : impl_(std::make_unique<Impl_>(context, name))
{
}

Image::~Image() = default;

const std::string& Image::name() const
{
    return impl_->element.name();
}

const std::shared_ptr<Canvas>& Image::canvas() const
{
    return impl_->canvas;
}

bool Image::setCanvas(const std::shared_ptr<Canvas>& canvas)
{
    Impl_& d = *impl_;
    if (canvas == d.canvas)
        return true;
    emit signalCanvasAboutToChanged();
    d.canvas = canvas;
    d.filePath.clear();
    d.irayCanvas.reset();
    // A null canvas only drops what is held here; the database element is not edited.
    if (canvas) {
        TransactionGuard guard = TransactionGuard::change(d.context);
        const ptsdk::Handle<ptsdk::IImage> element = d.element.element().edit(guard.transaction());
        ptsdk::Handle<IRayCanvas> shared(new IRayCanvas(canvas));
        // An element someone else removed is not touched.
        if (!element || !element->set_from_canvas(shared.get())) {
            d.warn("Fail to set a canvas to an Image");
            return false;
        }
        d.irayCanvas = std::move(shared);
    }
    emit signalCanvasChanged();
    return true;
}

bool Image::setFile(const std::string& path)
{
    Impl_& d = *impl_;
    if (path == d.filePath)
        return true;
    emit signalCanvasAboutToChanged();
    {
        // The block ends the guard before the closing signal, so listeners do not run inside this
        // transaction. The canvas held here is dropped only after the file has loaded, which keeps
        // it in place on failure.
        TransactionGuard guard = TransactionGuard::change(d.context);
        const ptsdk::Handle<ptsdk::IImage> element = d.element.element().edit(guard.transaction());
        if (!element || element->reset_file(path.c_str()) != 0) {
            d.warn("Fail to set a canvas to an Image from file '" + path + "'");
            guard.abort = true;
            return false;
        }
    }
    d.canvas.reset();
    d.irayCanvas.reset();
    d.filePath = path;
    emit signalCanvasChanged();
    return true;
}

std::string Image::fileName() const
{
    const Impl_& d = *impl_;
    if (!d.filePath.empty())
        return d.filePath;
    {
        TransactionGuard guard = TransactionGuard::read(d.context);
        const ptsdk::Handle<const ptsdk::IImage> element
            = const_cast<Impl_&>(d).element.element().access(guard.transaction());
        if (element) {
            // The original name is preferred over the resolved one, and null or empty names are
            // passed over. The text is copied into the returned string before the element and the
            // transaction are let go.
            for (const char* name : { element->get_original_filename(), element->get_filename() })
                if (name != nullptr && *name != 0)
                    return name;
        }
    }
    const std::string& own = name();
    // `rfind` from position 0 is a test for the prefix. The name "MI_default_image_/tmp/a.png"
    // leaves "/tmp/a.png", which is returned if that file exists; with nothing after the prefix,
    // or no such file, the result is empty.
    if (own.rfind(defaultImagePrefix, 0) == 0) {
        const QFileInfo file(QString::fromStdString(own.substr(std::char_traits<char>::length(defaultImagePrefix))));
        if (!file.filePath().isEmpty() && file.exists())
            return file.absoluteFilePath().toStdString();
    }
    return {};
}

} // namespace IRay
} // namespace Qvx
