#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace Qvx {

namespace OglUtils {
class OglContextData;
}

// The hints of the paint viewport for held keys: when the user holds modifiers (Shift, Ctrl, Alt, Meta) or a
// key for half a second, a translucent box in the viewer's lower-left corner lists the keyboard shortcuts and
// mouse bindings that use exactly that combination. The box follows the combination while shown and goes when
// everything is released, when the application focus changes, or when the viewer hides it (a manipulation
// starts). The paint viewer core owns one, feeds it the key state while idle, draws it in the viewer under the
// cursor and redraws on `update`. Main thread only.
class KeyboardHelper : public QObject
{
    Q_OBJECT

public:
    KeyboardHelper();
    ~KeyboardHelper() override;

    // The modifiers and the held key (0 for none) after a key press or release.
    void onKeyState(Qt::KeyboardModifiers modifiers, int key);
    // Draws the box, when there are lines, at the lower-left of the current viewport; the viewer's GL context
    // is current. The box's texture belongs to that context: the helper is destroyed with it current.
    void draw(QWidget* widget, OglUtils::OglContextData& context);

    // The lines shown now; empty while hidden.
    QStringList lines() const;
    // Whether hints may show (the general settings' "KEYBOARD_HELPER"); on when none is given.
    void setEnabledCheck(std::function<bool()> enabled);

public slots:
    void hide();

signals:
    void update();

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
