// `qvx.settings`: the plug-in's own settings, kept in "settings.ini" of its folder.
(function (global) {
    var native = global.qvx_.settings;
    var settings = global.__setupPackage__("qvx.settings");
    settings.setValue = function (key, value) {
        return native.setValue(key, value);
    };
    settings.value = function (key, defaultValue) {
        return native.value(key, defaultValue);
    };
    settings.keys = function () {
        return native.keys();
    };
    settings.clear = function () {
        return native.clear();
    };
    settings.remove = function (key) {
        return native.remove(key);
    };
    settings.contains = function (key) {
        return native.contains(key);
    };
})(this);
