import QtQuick 2.2
import Limnex 1.0

LimnexPlugin {
    jsonServerPort: remoteScriptingPort
}
