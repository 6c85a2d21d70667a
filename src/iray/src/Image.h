#pragma once

// The program's handle on one image element of the path tracer's database: its pixels come from a file the
// library loads or from a Canvas the library reads in place. Each change is announced before and after.
// Used on the thread that owns it; each call runs in transactions of its own.

#include <QObject>
#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Canvas;
class Context;

class Image : public QObject
{
    Q_OBJECT

public:
    // Adopts the element of that name, or creates and stores one (then removed again with this object).
    Image(Context* context, const std::string& name);
    ~Image() override;

    const std::string& name() const;
    const std::shared_ptr<Canvas>& canvas() const;
    // False when the library refuses the canvas (the canvas is still held then).
    bool setCanvas(const std::shared_ptr<Canvas>& canvas);
    // False, with nothing changed, when the library cannot load the file.
    bool setFile(const std::string& path);
    // The file set here, else the one the library reports, else the path a default image's name carries.
    std::string fileName() const;

signals:
    void signalCanvasAboutToChanged();
    void signalCanvasChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
