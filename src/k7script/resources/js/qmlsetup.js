// Package helpers of every script engine: values and packages at dotted names below the global object.
(function (global) {
    var identifier = /^[_a-zA-Z][_a-zA-Z_0-9]*$/;

    // Creates what is missing along the path and returns what stands at its end. A truthy value already
    // there is kept, so a package set up twice is the same object.
    function setupValue(path, value) {
        var tokens = String(path).split(".");
        var current = global;
        for (var i = 0; i < tokens.length; ++i) {
            var token = tokens[i];
            if (!identifier.test(token))
                throw new Error("Invalid identifier");
            if (!current[token])
                current[token] = i === tokens.length - 1 ? value : {};
            current = current[token];
        }
        return current;
    }

    if (!global.__setupValue__)
        global.__setupValue__ = setupValue;
    global.__setupValue__("__setupPackage__", function (path) {
        return global.__setupValue__(path, {});
    });
})(this);
