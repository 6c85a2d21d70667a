#!/usr/bin/python3
"""A small window of another process that drags the URLs of its arguments as "text/uri-list".

Usage: uri_drag_source.py X Y URL...  The window's top left corner goes to (X, Y); it prints "ready" once shown
and "done <action>" when a drag ends, then quits.
"""
import sys

from PyQt5.QtCore import QMimeData, Qt, QTimer, QUrl
from PyQt5.QtGui import QDrag
from PyQt5.QtWidgets import QApplication, QLabel


class Source(QLabel):
    def __init__(self, urls):
        super().__init__("drag me")
        self.urls = urls
        self.setAlignment(Qt.AlignCenter)
        self.setWindowFlags(Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint)

    def mousePressEvent(self, event):
        if event.button() != Qt.LeftButton:
            return
        data = QMimeData()
        data.setUrls([QUrl(url) for url in self.urls])
        drag = QDrag(self)
        drag.setMimeData(data)
        action = drag.exec_(Qt.CopyAction | Qt.LinkAction)
        print("done %d" % int(action), flush=True)
        QTimer.singleShot(0, QApplication.instance().quit)


def main():
    app = QApplication(sys.argv[:1])
    source = Source(sys.argv[3:])
    source.setGeometry(int(sys.argv[1]), int(sys.argv[2]), 100, 60)
    source.show()
    QTimer.singleShot(200, lambda: print("ready", flush=True))
    # Never outlive a test that forgot us.
    QTimer.singleShot(20000, app.quit)
    sys.exit(app.exec_())


if __name__ == "__main__":
    main()
