// The shape of something still loading.
import QtQuick

Rectangle {
    radius: 8
    color: "white"
}
