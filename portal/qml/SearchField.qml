// The catalogue's search field: the hint, the search icon before the text and, while the
// search criterion holds a text, the clear icon after it. A change of the text reaches the
// criterion after a pause (the home screen's debouncer); the clear icon empties it at once.
import QtQuick
import QtQuick.Controls

TextField {
    id: field
    objectName: "searchField"
    // The home screen's state: searchText, searchNotEmpty, searchTextEdited(), clearSearch().
    property var homeState: null
    readonly property color primary: kiosk.primaryColor
    placeholderText: screens.text("Search", "Chercher", "Suche")
    placeholderTextColor: "#858585"
    color: "#1F1F1F"
    font.pixelSize: 14
    leftPadding: 8 + 24 + 6
    rightPadding: clearIcon.visible ? 8 + 24 + 4 : 8
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    // Starts with the criterion's text.
    onHomeStateChanged: if (homeState && text === "") text = homeState.searchText
    onTextChanged: if (homeState) homeState.searchTextEdited(text)

    background: Rectangle {
        implicitHeight: 36
        radius: 8
        color: "#FAFAFA"
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? field.primary : "#E2DDDD"
    }
    PortalIcon {
        objectName: "searchIcon"
        Accessible.name: "search-icon"
        asset: "assets/icons/search.svg"
        size: 24
        color: "#6F6F6F"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }
    PortalIcon {
        id: clearIcon
        objectName: "clearSearchIcon"
        Accessible.name: "clear-search-term"
        visible: field.homeState !== null && field.homeState.searchNotEmpty
        asset: "assets/icons/close.svg"
        size: 24
        color: "black"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                field.text = ""
                field.homeState.clearSearch()
            }
        }
    }
}
