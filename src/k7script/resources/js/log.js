// `qvx.log`: messages of the plug-in in the application log, under the plug-in's own logger name.
(function (global) {
    var logger = global.qvx_.log;

    function text(message) {
        if (typeof message === "string" || message instanceof String)
            return String(message);
        return JSON.stringify(message, null, 2);
    }

    function write(severity, message) {
        logger.log(severity, logger.LOGGER_NAME, text(message));
    }

    var log = global.__setupPackage__("qvx.log");
    log.info = function (message) {
        write(logger.LOG_USER_INFO, message);
    };
    log.warning = function (message) {
        write(logger.LOG_USER_WARNING, message);
    };
    log.warn = log.warning;
    log.error = function (message) {
        write(logger.LOG_USER_ERROR, message);
    };
    log.exception = function (exception) {
        write(logger.LOG_USER_ERROR, "Exception " + exception.name + ": " + exception.message + " ("
            + exception.fileName + " line " + exception.lineNumber + ")");
    };
})(this);
