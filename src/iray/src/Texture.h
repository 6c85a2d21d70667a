#pragma once

// The program's handle on one texture element of the path tracer's database: an Image and the gamma the
// renderer decodes it with. Image changes are announced before and after. Used on the thread that owns it;
// each call runs in transactions of its own.

#include <QObject>
#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class Image;

class Texture : public QObject
{
    Q_OBJECT

public:
    enum GammaMode
    {
        GammaDefault = 0, // "gamma_default": 0.0
        GammaSrgb = 1, // "gamma_srgb": 2.2
        GammaLinear = 2, // "gamma_linear": 1.0
    };

    // Adopts the element of that name (and the image it names), or creates and stores one.
    Texture(Context* context, const std::string& name);
    ~Texture() override;

    // Under a unique name from "texture".
    static std::shared_ptr<Texture> create(Context* context);
    // Under a unique name from "texture_" and the image's name, showing it; null for a null image.
    static std::shared_ptr<Texture> create(Context* context, const std::shared_ptr<Image>& image);
    static std::shared_ptr<Texture> create(Context* context, const std::string& name);
    // The same, as the image services name them.
    static std::shared_ptr<Texture> createEmpty(Context* context) { return create(context); }
    static std::shared_ptr<Texture> createForImage(Context* context, const std::shared_ptr<Image>& image)
    {
        return create(context, image);
    }

    const std::string& name() const;
    const std::shared_ptr<Image>& image() const;
    // False for a null image or the one already shown.
    bool setImage(const std::shared_ptr<Image>& image);
    // 0.0 when the element cannot be read.
    float gamma() const;
    bool setGamma(float gamma);
    // False for a value outside GammaMode.
    bool setGammaMode(int mode);
    // A copy of the element under a unique name (or `name`), sharing this texture's Image; null on failure.
    std::shared_ptr<Texture> copy();
    std::shared_ptr<Texture> copy(const std::string& name);
    std::shared_ptr<Texture> clone() { return copy(); }

signals:
    void signalImageAboutToChanged();
    void signalImageChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
