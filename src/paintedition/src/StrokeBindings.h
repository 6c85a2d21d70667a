#pragma once

#include <QString>
#include <Qt>
#include <vector>

namespace Qvx {

// One user-rebindable input of the paint viewport: a mouse binding (buttons, modifiers, optionally a held key)
// or a key binding (a key alone).
struct StrokeBinding
{
    QString name;
    QString label;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;
    int key = 0;
};

// The bindings the stroke modifier looks up by name, with their labels and defaults. The viewer's shortcut
// registry takes their place once it exists; until then this lookup answers the defaults. Main thread only.
class StrokeBindings
{
public:
    StrokeBindings();
    virtual ~StrokeBindings();

    // The binding of that name; one with an empty name and no input when unknown.
    virtual StrokeBinding binding(const QString& name) const;
    // The five bindings in registration order.
    static std::vector<StrokeBinding> defaults();

    void setBinding(const StrokeBinding& binding);

private:
    std::vector<StrokeBinding> bindings_;
};

} // namespace Qvx
