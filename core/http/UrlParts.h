#pragma once
// Texts from outside placed into the paths and queries of REST requests.

#include <QString>

namespace HX {

// One path segment or query value: everything but the unreserved characters percent-encoded,
// so "/", "?", "#", "&" or "%" in the text cannot change the path or the query. Join the result
// by concatenation, never through a "%N" formatter: an encoded "%3F" would meet a later filler.
QString encodedUrlPart(const QString& text);

// "." and "..": unreserved, so encoding keeps them (and Qt decodes "%2E" again); as a path
// segment they would move the request to another resource.
bool isDotSegment(const QString& text);

} // namespace HX
