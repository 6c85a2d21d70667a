// What scripts written for a browser expect of every engine: a text conversion and the timer functions.
(function (global) {
    function toText(arg) {
        if (arg === null)
            return "null";
        if (arg === undefined)
            return "undefined";
        switch (typeof arg) {
        case "boolean":
            return arg ? "true" : "false";
        case "number":
            return arg.toString();
        case "string":
            return arg;
        case "object":
            if (typeof arg.toString === "function")
                return arg.toString();
            if (typeof arg.valueOf === "function")
                return arg.valueOf();
            return "";
        }
        return "";
    }

    // Timeouts and intervals share one id counter and one table of live timers.
    var nextId = 1;
    var timers = {};
    // Browsers clamp nested timeouts to 4 ms; intervals below 10 ms would flood the event loop.
    var minimumTimeout = 4;
    var minimumInterval = 10;
    var maximumDelay = 2147483647;

    function clearTimer(id) {
        if (id === undefined)
            id = 0;
        if (Object.prototype.hasOwnProperty.call(timers, id)) {
            timers[id].stop();
            delete timers[id];
        }
    }

    function startTimer(args, repeat) {
        if (args.length === 0)
            return undefined;
        var callback = args[0];
        var delay = Number(args[1]);
        if (!(delay > 0))
            delay = 0;
        delay = Math.min(Math.max(delay, repeat ? minimumInterval : minimumTimeout), maximumDelay);
        var id = nextId++;
        var timer = global.__internal__.qt.createTimer();
        timer.interval = delay;
        timer.singleShot = !repeat;
        timers[id] = timer;
        if (typeof callback === "function") {
            var extra = Array.prototype.slice.call(args, 2);
            timer.timeout.connect(function () {
                callback.apply(null, extra);
            });
        } else if (typeof callback === "string") {
            timer.timeout.connect(function () {
                (0, eval)(callback);
            });
        } else if (typeof callback === "object" && callback !== null) {
            var text = toText(callback);
            timer.timeout.connect(function () {
                (0, eval)(text);
            });
        }
        if (!repeat) {
            timer.timeout.connect(function () {
                clearTimer(id);
            });
        }
        timer.start();
        return id;
    }

    global.__setupValue__("ToString", toText);
    global.__setupValue__("setTimeout", function () {
        return startTimer(arguments, false);
    });
    global.__setupValue__("setInterval", function () {
        return startTimer(arguments, true);
    });
    global.__setupValue__("clearTimeout", clearTimer);
    global.__setupValue__("clearInterval", clearTimer);
})(this);
