// The error classes of the script modules: a name, the message and the stack of a fresh standard error, with a
// standard error as prototype so that catch clauses see an error object.
(function (global) {
    global.__setupValue__("__internal__.defineError", function (name) {
        // Defined rather than assigned: the engine's error prototype may hold them read-only.
        var ErrorClass = function (message) {
            var own = { writable: true, configurable: true, enumerable: false };
            Object.defineProperty(this, "name", Object.assign({ value: name }, own));
            Object.defineProperty(this, "message", Object.assign({ value: message }, own));
            Object.defineProperty(this, "stack", Object.assign({ value: new Error(message).stack }, own));
        };
        ErrorClass.prototype = new Error();
        ErrorClass.prototype.constructor = ErrorClass;
        return ErrorClass;
    });
})(this);
