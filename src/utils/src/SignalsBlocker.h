#pragma once

class QObject;

namespace Qvx {

// Blocks an object's signals for the life of the blocker, then restores the state it found.
class SignalsBlocker
{
public:
    explicit SignalsBlocker(QObject* object);
    ~SignalsBlocker();
    SignalsBlocker(const SignalsBlocker&) = delete;
    SignalsBlocker& operator=(const SignalsBlocker&) = delete;

private:
    QObject* object_;
    bool previous_;
};

} // namespace Qvx
