// Children laid out in rows of a fixed number of columns; the last row is filled with empty
// cells, so with expand every cell has the same width. With equalHeight every row is as high
// as its tallest cell.
import QtQuick
import QtQuick.Layouts

ColumnLayout {
    id: grid
    property list<Item> cells
    property int columns: 2
    property bool expand: true
    property bool equalHeight: false
    property int rowGap: 16
    property int columnGap: 16
    property int rowCount: 0
    spacing: rowGap
    // The cells are known once the grid is complete.
    Component.onCompleted: rowCount = Math.ceil(cells.length / columns)

    Repeater {
        model: grid.rowCount
        RowLayout {
            id: row
            objectName: "gridRow"
            property int rowIndex: index
            spacing: grid.columnGap
            Layout.fillWidth: true
            Repeater {
                model: grid.columns
                Item {
                    objectName: "gridCell"
                    readonly property int cellIndex: row.rowIndex * grid.columns + index
                    readonly property Item child: cellIndex < grid.cells.length ? grid.cells[cellIndex] : null
                    Layout.fillWidth: grid.expand
                    Layout.preferredWidth: grid.expand ? 1 : (child ? child.implicitWidth : 0)
                    Layout.fillHeight: grid.equalHeight
                    Layout.preferredHeight: child ? child.implicitHeight : 0
                    Component.onCompleted: if (child) { child.parent = this; child.width = Qt.binding(() => width) }
                }
            }
        }
    }
}
