#pragma once

// One row of the "Texture Set List": a texture set's name and description as in-place editable labels, the
// "Shader" button that picks which shader instance of the display settings the texture set uses (and asks the
// host to copy or remove instances), and one MaterialStackView per additional labelled stack in use. Every
// gesture leaves as a named edit request (one undo step each for the host's controller); a click on a stack
// row, or on the name area of a texture set not yet edited, asks the host to make that stack the edited one.
//
// GUI thread only.
#include "dataviews/src/AbstractDataView.h"
#include "utils/src/ValueTypes.h"

#include <QMap>
#include <QString>

class QMouseEvent;

namespace Qvx {

class IRayService_;
class ViewerSettings;

class TextureSetView : public AbstractDataView
{
    Q_OBJECT
    Q_PROPERTY(int toolShaderMaxWidth READ toolShaderMaxWidth WRITE setToolShaderMaxWidth DESIGNABLE true)
    Q_PROPERTY(int toolShaderPadding READ toolShaderPadding WRITE setToolShaderPadding DESIGNABLE true)

public:
    // How the description shows.
    enum VisibilityMode { HideEmptyDescriptions = 0, HideAllDescriptions = 1, ShowAllDescriptions = 2 };
    Q_ENUM(VisibilityMode)
    // Data of the shader menu's two commands; the instance entries carry their index as a uint instead.
    // Registered as the meta-type "ShaderAction".
    enum ShaderAction { NewShaderInstance = 0, RemoveShaderInstance = 1 };

    // `viewerSettings` may be null or go before the row; `originNames` are the names a texture set's name
    // can be reset to, by its scene material uid.
    TextureSetView(QWidget* parent, ViewerSettings* viewerSettings, QMap<quint64, QString> originNames);
    ~TextureSetView() override;

    int toolShaderMaxWidth() const;
    void setToolShaderMaxWidth(int width);
    int toolShaderPadding() const;
    void setToolShaderPadding(int padding);

    VisibilityMode visibilityMode() const;
    void setVisibilityMode(VisibilityMode mode);

    // A click of the user selected `view` (a TextureSetView; anything else is ignored): the stack row under
    // the pointer is picked, else the texture set's first used stack, or the edited stack when the texture set
    // is already the edited one.
    static void selectFromClick(QWidget* view, const QMouseEvent* event);

    class Impl_;

public slots:
    // The host's way of setting the mode and of forwarding clicks on the row.
    void setVisibilityMode(int mode);
    void handleClick(const QMouseEvent* event);

signals:
    // The stack rows went from none to some, or back.
    void materialStackStateChanged();
    // `evt` is null when the pick comes from the shader menu.
    void materialStackSelected(Qvx::Object materialStack, const QMouseEvent* evt);
    void copy_shader_requested(Qvx::ViewerSettings* viewerSettings, Qvx::IRayService_* irayService, QVXUInt64 shaderId);
    void remove_shader_requested(
        Qvx::ViewerSettings* viewerSettings, Qvx::IRayService_* irayService, QVXUInt64 shaderId);

protected:
    void updateFromData(const Object& material) override;
    void clearData() override;
    int watchMode() const override { return 0; }

private:
    Impl_* impl_ = nullptr;
};

} // namespace Qvx

// As Q_DECLARE_METATYPE, under the short name "ShaderAction" that menu entries' data answers as its type name.
template <>
struct QMetaTypeId<Qvx::TextureSetView::ShaderAction>
{
    enum { Defined = 1 };
    static int qt_metatype_id()
    {
        static QBasicAtomicInt metaTypeId = Q_BASIC_ATOMIC_INITIALIZER(0);
        if (const int id = metaTypeId.loadAcquire())
            return id;
        const int id = qRegisterMetaType<Qvx::TextureSetView::ShaderAction>(
            "ShaderAction", reinterpret_cast<Qvx::TextureSetView::ShaderAction*>(quintptr(-1)));
        metaTypeId.storeRelease(id);
        return id;
    }
};
