/*
 * Prepares HTML descriptions for display in two independent ways. convertHtmlToPlainString scans
 * the text and drops tags, comments and the content of a few elements while decoding references.
 * The DescriptionText functions keep the HTML: they measure it with one markup pattern to tell
 * long from short and HTML from plain, and they cut or style it. isOpenableLink stands apart and
 * decides which addresses count as web links.
 */
#include "portal/src/screens/fileset/DescriptionText.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& markupPattern()
{
    static const QRegularExpression pattern(QStringLiteral("<[^>]*>|&[^;]+;"));
    return pattern;
}

// name comes without the ampersand and semicolon. Both "#233" and "#xE9" give code 233, "é". A
// number that is zero, overflows or passes 0x10FFFF, the last Unicode code point, gives the empty
// text, while an unknown name such as "foo" is put back with its ampersand and semicolon.
QString decodeReference(const QString& name)
{
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QString(QChar(0xA0))},
        {QStringLiteral("copy"), QString(QChar(0xA9))}, {QStringLiteral("reg"), QString(QChar(0xAE))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))}, {QStringLiteral("ndash"), QString(QChar(0x2013))},
        {QStringLiteral("mdash"), QString(QChar(0x2014))},
    };
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF) {
            const char32_t c = code;
            return QString::fromUcs4(&c, 1);
        }
        return QString();
    }
    return named.value(name, QStringLiteral("&") + name + QStringLiteral(";"));
}

} // namespace

// Each turn of the loop steps past one piece of markup or handles one character, so i grows every
// time and the scan ends.
QString convertHtmlToPlainString(const QString& html)
{
    QString out;
    int i = 0;
    const int n = html.size();
    QString skipUntil;   // the end tag whose content is no body text
    while (i < n) {
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const int end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (html[i] == QLatin1Char('<')) {
            const int end = html.indexOf(QLatin1Char('>'), i);
            if (end < 0) {
                // A lone "<" is text, as an HTML parser reads it.
                if (skipUntil.isEmpty())
                    out += html.mid(i);
                break;
            }
            const QString tag = html.mid(i + 1, end - i - 1).trimmed();
            static const QRegularExpression nameOf(QStringLiteral("^(/?)([A-Za-z][A-Za-z0-9]*)"));
            const auto match = nameOf.match(tag);
            if (match.hasMatch()) {
                const QString name = match.captured(2).toLower();
                const bool closing = !match.captured(1).isEmpty();
                if (!skipUntil.isEmpty()) {
                    // Only the matching end tag ends the skipping: the end of a title inside head
                    // does not, so the rest of head is dropped too.
                    if (closing && name == skipUntil)
                        skipUntil.clear();
                } else if (!closing && !tag.endsWith(QLatin1Char('/'))
                           && (name == QLatin1String("head") || name == QLatin1String("script")
                               || name == QLatin1String("style") || name == QLatin1String("title"))) {
                    skipUntil = name;
                }
            } else if (skipUntil.isEmpty() && !tag.startsWith(QLatin1Char('!')) && !tag.startsWith(QLatin1Char('?'))) {
                // "< b" or "<3" is no tag.
                out += html[i];
                // Only the "<" is copied and the text after it is scanned again, so "a <3 b> c"
                // comes out unchanged and a real tag further on is still found.
                ++i;
                continue;
            }
            i = end + 1;
            continue;
        }
        if (!skipUntil.isEmpty()) {
            ++i;
            continue;
        }
        if (html[i] == QLatin1Char('&')) {
            const int end = html.indexOf(QLatin1Char(';'), i);
            static const QRegularExpression reference(QStringLiteral("^&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
            // The reference must fill the text up to the next semicolon. In "a & b; c" it does
            // not, so the "&" is copied as it stands.
            const auto match = end > 0 ? reference.match(html.mid(i, end - i + 1)) : QRegularExpressionMatch();
            if (match.hasMatch()) {
                out += decodeReference(match.captured(1));
                i = end + 1;
                continue;
            }
        }
        out += html[i];
        ++i;
    }
    return out;
}

QString replaceEmptyLines(const QString& html)
{
    QString text = html;
    return text.replace(QLatin1String("<br />"), QLatin1String("&nbsp;"));
}

QString removeFontFamily(const QString& html)
{
    // The lazy match stops at the first semicolon, so "font-family:Arial; color:red;" keeps "
    // color:red;".
    static const QRegularExpression pattern(QStringLiteral("font-family:(.*?);"));
    QString text = html;
    return text.remove(pattern);
}

QString formatHtml(const QString& html)
{
    return removeFontFamily(replaceEmptyLines(html));
}

namespace DescriptionText {

// Each tag or reference counts as one space: "Hi" between a pair of b tags, nine characters in
// all, measures 4.
int visibleLength(const QString& description)
{
    QString text = description;
    return text.replace(markupPattern(), QStringLiteral(" ")).size();
}

bool isLong(const QString& description)
{
    return visibleLength(description) > kLimit;
}

bool isHtml(const QString& description)
{
    // A match is at least two characters long and shrinks to one, so the lengths differ exactly
    // when markup was found.
    return visibleLength(description) != description.size();
}

QString shortHtml(const QString& description)
{
    return formatHtml(description.left(std::min<qsizetype>(kLimit, description.size())) + QStringLiteral("..."));
}

QString styledHtml(const QString& html)
{
    return QStringLiteral("<style>* { font-size: 16px; line-height: 1.5; }</style>") + html;
}

bool isOpenableLink(const QString& url)
{
    static const QRegularExpression web(QStringLiteral(
        "^https?:\\/\\/(?:www\\.)?[-a-zA-Z0-9@:%._\\+~#=]{1,256}\\.[a-zA-Z0-9()]{1,6}\\b(?:[-a-zA-Z0-9()@:%_\\+.~#?&\\/=]*)$"));
    // The pattern is anchored at both ends: another scheme, a space, or a host without a dot such
    // as localhost fails.
    return web.match(url).hasMatch();
}

} // namespace DescriptionText
