/*
 * Checks that scripts get setTimeout, setInterval and their clear functions as browsers have them,
 * with minimum delays, shared ids, and strings or other values as callbacks. A table holds small
 * scripts; one loop evaluates each, turns the event loop until its effect is there, and then lets
 * a last script judge the result.
 */
#include "k7script/src/ScriptEngine.h"
#include "k7script/tests/ScriptTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qvx;

// Each row runs in a fresh engine with the event loop turning: `program` sets timers up, `done` says when
// they have had their effect, `check` answers an empty text when the effect is the expected one.
TEST(ScriptTimers, BrowserStyleTimersInALiveEventLoop)
{
    // Names set without `var` become globals, so later evaluations can read what a callback left.
    // `done` uses typeof for names that don't exist yet: a bare name would throw, and the
    // resulting error object counts as true and would end the wait too soon. Delays are raised to
    // a minimum, so five ticks of a 1 ms interval take at least 5 x 10 = 50 ms. An object's text
    // is taken at once: with n = 1 it becomes 'y = 1', and the later n = 2 changes nothing.
    const struct
    {
        const char* name;
        const char* program;
        const char* done;
        const char* check;
    } cases[] = {
        { "a timeout without delay waits at least 4 ms",
            "var t0 = Date.now(); setTimeout(function () { elapsed = Date.now() - t0; });",
            "typeof elapsed === 'number'", "elapsed >= 4 ? '' : 'fired after ' + elapsed" },
        { "an interval of 1 ms runs every 10 ms",
            "var t0 = Date.now(), ticks = 0; var id = setInterval(function () {"
            " if (++ticks === 5) { span = Date.now() - t0; clearInterval(id); } }, 1);",
            "typeof span === 'number'", "span >= 50 ? '' : 'five ticks in ' + span" },
        { "a function gets the arguments after the delay and a null this",
            "var got; setTimeout(function (a, b) { 'use strict'; got = [this === null, a, b, arguments.length].join(); "
            "}, 20,"
            " 1, 2);",
            "typeof got === 'string'", "got === 'true,1,2,2' ? '' : got" },
        { "no argument sets nothing and takes no id",
            "r = setTimeout(); next = setTimeout(function () { fired = true; });", "typeof fired !== 'undefined'",
            "r === undefined && next === 1 ? '' : r + ' ' + next" },
        { "a callback of another type still runs its timer, without effect",
            "id = setTimeout(42, 10); setTimeout(function () { after = true; }, 30);", "typeof after !== 'undefined'",
            "id === 1 ? '' : 'id ' + id" },
        { "a string is evaluated when the timer fires", "setTimeout('x = 1', 5); before = typeof x;",
            "typeof x !== 'undefined'", "before === 'undefined' && x === 1 ? '' : before + ' ' + x" },
        { "an interval's string is evaluated at each firing", "z = 0; id = setInterval('z++', 10);", "z >= 3",
            "(clearInterval(id), '')" },
        { "an object is converted when the timer is set, not when it fires",
            "n = 1; setTimeout({ toString: function () { return 'y = ' + n; } }, 5); n = 2;",
            "typeof y !== 'undefined'", "y === 1 ? '' : 'y ' + y" },
        { "timeouts and intervals share one counter from 1",
            "a = setTimeout(function () {}, 5); b = setInterval(function () { clearInterval(b); ended = true; }, 10);",
            "typeof ended !== 'undefined'", "a === 1 && b === 2 ? '' : a + ' ' + b" },
        { "clearTimeout stops an interval",
            "count = 0; id = setInterval(function () { count++; }, 10); clearTimeout(id);"
            " setTimeout(function () { finished = true; }, 60);",
            "typeof finished !== 'undefined'", "count === 0 ? '' : 'ran ' + count" },
        { "clearing an id that is not there, or none, does nothing",
            "clearTimeout(999); clearTimeout(); clearInterval('x'); hit = 0;"
            " id = setTimeout(function () { hit++; clearTimeout(id); }, 5);",
            "hit > 0", "hit === 1 ? '' : 'hit ' + hit" },
        { "a timeout runs once",
            "hits = 0; setTimeout(function () { hits++; }, 5);"
            " setTimeout(function () { later = true; }, 50);",
            "typeof later !== 'undefined'", "hits === 1 ? '' : 'hits ' + hits" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalRecorder recorder;
        // Ids count from 1 in each engine, and several rows expect exact ids, so an engine shared
        // between rows would break them.
        ScriptEngine engine;
        QQmlEngine& qml = *engine.qmlEngine();
        const QJSValue set = qml.evaluate(c.program);
        ASSERT_FALSE(set.isError()) << set.toString().toStdString();
        // Evaluates `done` again and again while the event loop runs, for at most 3 s; without
        // that loop no timer would fire.
        EXPECT_TRUE(QTest::qWaitFor([&] { return qml.evaluate(c.done).toBool(); }, 3000));
        // On failure the text says what was measured, such as "five ticks in 12".
        EXPECT_EQ(qml.evaluate(c.check).toString(), "");
        // A row also fails when something is logged on the "Script" channel, even if its effect
        // was right.
        EXPECT_TRUE(test::takeLogged(*recorder.recorder, "Script").isEmpty());
    }
}
