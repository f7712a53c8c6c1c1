// A busy indicator that turns only while it can be seen: one in a hidden item, or in a hidden
// or minimised window, draws nothing.
import QtQuick
import QtQuick.Controls

BusyIndicator {
    running: visible && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
}
