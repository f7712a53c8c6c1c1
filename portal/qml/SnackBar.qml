// The message strip at the bottom of the window. Strips wait in line: the next one shows when
// the one on screen is closed or its time is over (3 s for success, a day for an error, or
// until the connection to the daemon that it was about is over). A refusal for an account that
// is not signed in ("refused", drawn as an error) is about the account, not the connection: the
// daemon closes the connection right after it.
import QtQuick

Item {
    id: bar
    objectName: "snackBar"
    property var queue: []
    property string currentText: ""
    property string currentType: ""
    readonly property bool showing: currentText !== ""
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 16
    height: strip.height
    z: 100

    function show(text, type) {
        queue.push({ text: text, type: type })
        if (!showing)
            next()
    }
    function next() {
        if (queue.length === 0) {
            currentText = ""
            currentType = ""
            return
        }
        var item = queue.shift()
        currentType = item.type
        currentText = item.text
        timer.interval = item.type === "success" ? 3000 : 86400000
        timer.restart()
    }
    function closeCurrent() {
        timer.stop()
        next()
    }
    // Error strips, shown or waiting, go; success strips keep their time.
    function dropErrors() {
        queue = queue.filter(function(item) { return item.type !== "error" })
        if (currentType === "error")
            closeCurrent()
    }

    Timer { id: timer; onTriggered: bar.closeCurrent() }

    Rectangle {
        id: strip
        visible: bar.showing
        width: parent.width
        height: label.implicitHeight + 24
        radius: 8
        color: bar.currentType === "success" ? "#7ED321" : "#D9072B"
        Text {
            id: label
            objectName: "snackBarText"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: close.left
            anchors.verticalCenter: parent.verticalCenter
            text: bar.currentText
            color: "white"
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Text {
            id: close
            objectName: "snackBarClose"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2715"
            color: "white"
            font.pixelSize: 16
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: bar.closeCurrent() }
        }
    }
}
