// A text of at most maxLines lines, cut with an ellipsis; its tooltip shows the whole text and
// is enabled only when the text was cut.
import QtQuick
import QtQuick.Controls

Text {
    id: label
    property int maxLines: 1
    readonly property bool tooltipEnabled: truncated
    maximumLineCount: maxLines
    elide: Text.ElideRight
    wrapMode: maxLines > 1 ? Text.Wrap : Text.NoWrap
    font.pixelSize: 14

    HoverHandler { id: hover }
    ToolTip.visible: label.tooltipEnabled && hover.hovered
    ToolTip.text: label.text
    ToolTip.delay: 0
}
