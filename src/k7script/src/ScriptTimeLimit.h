#pragma once

// A time limit on one script run. The thread running a script serves no events until the script ends, so a
// watchdog thread of its own interrupts the engine (`QJSEngine::setInterrupted`) once the limit has passed with
// the run still going; the script then fails at its next step and the thread goes on.
//
// A limit is made and destroyed on the engine's thread, around the run; the watchdog thread only interrupts.
// One mutex inside the watchdog guards the armed limits, and an engine is interrupted only while its limit is
// armed, so never after the limit's destruction.

#include <QString>
#include <memory>

class QJSEngine;

namespace Qvx {

class ScriptTimeLimit
{
public:
    // The setting that holds the limit of scripts sent from outside, in seconds ("Scripting/scriptTimeLimit").
    static const QString& settingKey();
    static constexpr double defaultSeconds = 30.0;
    // The limit of scripts sent from outside in milliseconds: the setting, 30 s unless set; 0 (no limit) when the
    // setting is 0 or negative.
    static int configuredMilliseconds();

    // Arms the limit; `milliseconds` <= 0 arms nothing.
    ScriptTimeLimit(QJSEngine& engine, int milliseconds);
    // Disarms it; when it interrupted the engine, lets the engine run scripts again.
    ~ScriptTimeLimit();
    ScriptTimeLimit(const ScriptTimeLimit&) = delete;
    ScriptTimeLimit& operator=(const ScriptTimeLimit&) = delete;

    // Whether the limit passed and the engine was interrupted.
    bool expired() const;
    int milliseconds() const;
    // The limit as users read it: "30 s", "0.5 s".
    QString text() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
