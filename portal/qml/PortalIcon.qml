// One of the portal's icon assets, named by its asset path and drawn as a glyph of the fixed
// font in the given tint.
import QtQuick

Text {
    id: icon
    property string asset: ""
    property int size: 24
    readonly property var glyphs: ({
        "assets/icons/reboot--hard.svg": "\u27F2",
        "assets/icons/reboot--soft.svg": "\u21BB",
        "assets/icons/update-now.svg": "\u27F3",
        "assets/icons/information.svg": "\u2139",
        "assets/icons/warning--alt.svg": "\u26A0",
        "assets/icons/download.svg": "\u2B07",
        "assets/icons/trash-can.svg": "\u2716",
        "assets/icons/launch.svg": "\u2197",
        "assets/icons/reset.svg": "\u21BA",
        "assets/icons/reset2.svg": "\u21BA",
        "assets/icons/checkmark--outline.svg": "\u2714",
        "assets/icons/recently-viewed.svg": "\u27F2",
        "assets/icons/version.svg": "\u2261",
        "assets/icons/package.svg": "\u25A3",
        "assets/icons/data--categorical.svg": "\u25A6",
        "assets/icons/notification.svg": "\u2709",
        "assets/icons/query.svg": "?",
        "assets/icons/locked.svg": "\u2298",
        "assets/icons/events--alt.svg": "\u2691",
        "assets/icons/close.svg": "\u2715",
        "assets/icons/chevron--down.svg": "\u25BE",
        "assets/icons/back.svg": "\u2190",
        "assets/icons/application.svg": "\u25A0",
        "assets/icons/search--locate.svg": "\u2315",
        "assets/icons/search.svg": "\u2315",
        "assets/icons/list--boxes.svg": "\u2637",
        "assets/icons/notebook.svg": "\u25A4",
        "assets/icons/user--settings.svg": "\u263A",
        "assets/icons/grid.svg": "\u25A6",
        "assets/icons/caret--down.svg": "\u25BE",
        "assets/icons/caret--right.svg": "\u25B8",
        "assets/icons/table-of-contents.svg": "\u2630",
        "assets/icons/bare-metal-server.svg": "\u2338",
        "assets/icons/enterprise.svg": "\u2302",
        "assets/icons/rocket.svg": "\u2708",
        "assets/icons/license.svg": "\u2696",
        "assets/icons/phone.svg": "\u260E",
        "assets/icons/email.svg": "\u2709"
    })
    width: size
    height: size
    text: glyphs[asset] !== undefined ? glyphs[asset] : "\u25A0"
    color: "#1F1F1F"
    font.pixelSize: Math.round(size * 0.8)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
