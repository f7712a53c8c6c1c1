#pragma once
// The small text utilities of a fileset's description, which the daemon hands over as HTML.

#include <QString>

// The text content of the HTML's body: every text node in document order, character
// references decoded, markup, comments and the content of head, script and style dropped.
QString convertHtmlToPlainString(const QString& html);

// "<br />" becomes "&nbsp;".
QString replaceEmptyLines(const QString& html);
// Drops every "font-family:...;" declaration (the shortest run up to the next semicolon).
QString removeFontFamily(const QString& html);
QString formatHtml(const QString& html);

namespace DescriptionText {

inline constexpr int kLimit = 1000;

// The length once every tag and character reference counts as one blank.
int visibleLength(const QString& description);
bool isLong(const QString& description);
// Markup or a character reference is present.
bool isHtml(const QString& description);
// The first min(1000, length) characters of the HTML text itself followed by "...", formatted.
QString shortHtml(const QString& description);
// The rendering's per-element style: font size 16px, line height 1.5.
QString styledHtml(const QString& html);

// Only web links of the description are opened.
bool isOpenableLink(const QString& url);

} // namespace DescriptionText
