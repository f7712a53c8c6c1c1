#include "core/foundation/TextHelpers.h"

#include "core/foundation/Constants.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr char16_t kMorphMarker = 0x00FF;
const QLatin1String kLineEndingPlaceholder("___HX_REPLACE_CHAR____");

QMutex& keyMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& configuredKey()
{
    static QString key;
    return key;
}

QString morph(const QString& text, qsizetype length)
{
    const QString key = hxmorph::scramblerKey();
    QString result(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        result[i] = QChar(char16_t(text.at(i).unicode() ^ key.at(i % key.size()).unicode()));
    return result;
}

QString operateOnFirstLetterOfEachWord(const QString& text, bool upper)
{
    QString result;
    const QList<QStringView> words = QStringView(text).split(u' ', Qt::SkipEmptyParts);
    for (QStringView word : words) {
        const QChar first = word.front();
        result += upper ? first.toUpper() : first.toLower();
        result += word.mid(1);
        result += u' ';
    }
    return result.trimmed();
}

void convertLineEndings(QString& text, const QString& ending)
{
    text.replace(QLatin1String("\r\n"), kLineEndingPlaceholder);
    text.replace(u'\n', kLineEndingPlaceholder);
    text.replace(kLineEndingPlaceholder, ending);
}

} // namespace

QByteArray toUTF16BE(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

QString fromUTF16BE(const char16_t* units, int count)
{
    if (count <= 0 || !units)
        return {};
    QString text(count, Qt::Uninitialized);
    // The units sit in memory as big-endian byte pairs, whatever the host order.
    const auto* bytes = reinterpret_cast<const unsigned char*>(units);
    for (int i = 0; i < count; ++i)
        text[i] = QChar(char16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]));
    return text;
}

namespace hxmorph {

void setScramblerKey(const QString& key)
{
    QMutexLocker lock(&keyMutex());
    configuredKey() = key;
}

QString scramblerKey()
{
    QMutexLocker lock(&keyMutex());
    return configuredKey().isEmpty() ? RAND_STR : configuredKey();
}

} // namespace hxmorph

QString morphToEncryptedText(const QString& text)
{
    if (text.endsWith(QChar(kMorphMarker)))
        return text;
    if (text.isEmpty())
        return text;
    return morph(text, text.size()) + QChar(kMorphMarker);
}

QString morphToClearText(const QString& text)
{
    if (!text.endsWith(QChar(kMorphMarker)))
        return text;
    return morph(text, text.size() - 1);
}

QString removeCaps(const QString& text)
{
    return operateOnFirstLetterOfEachWord(text, false);
}

QString addCaps(const QString& text)
{
    return operateOnFirstLetterOfEachWord(text, true);
}

QString spacesToUnderscores(const QString& text)
{
    QString result = text;
    return result.replace(u' ', u'_');
}

void convertLineEndingsToWindows(QString& text)
{
    convertLineEndings(text, QStringLiteral("\r\n"));
}

void convertLineEndingsToUnix(QString& text)
{
    convertLineEndings(text, QStringLiteral("\n"));
}

bool hasWindowsLineEndings(const QString& text)
{
    if (!text.contains(QLatin1String("\r\n")))
        return false;
    QString copy = text;
    convertLineEndingsToWindows(copy);
    return copy == text;
}

bool hasUnixLineEndings(const QString& text)
{
    if (!text.contains(u'\n'))
        return false;
    QString copy = text;
    convertLineEndingsToUnix(copy);
    return copy == text;
}

void removeLastLineEnding(QString& text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
}

QList<QString> parseParameters(const QString& commandLine, BackslashFilterAction action)
{
    QList<QString> result;
    QString current;
    bool inQuotes = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine.at(i);
        if (action == EscapeWithBackslash && c == u'\\') {
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < commandLine.size())
                current += commandLine.at(++i);
        } else if (c == u'"') {
            current += c;
            if (inQuotes && !current.isEmpty()) {
                result.append(current);
                current.clear();
            }
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            current += c;
        } else if (c.isSpace()) {
            if (!current.isEmpty()) {
                result.append(current);
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

QString stripNameFromNameValuePair(const QString& text)
{
    const qsizetype equals = text.indexOf(u'=');
    return equals < 0 ? text : text.mid(equals + 1);
}

QString convertUnixModeToString(unsigned short mode)
{
    QString text(9, u'-');
    const char letters[] = "rwx";
    for (int i = 0; i < 9; ++i) {
        if (mode & (0400 >> i))
            text[i] = QLatin1Char(letters[i % 3]);
    }
    auto special = [&](unsigned bit, int position, char16_t withExecute, char16_t withoutExecute) {
        if (mode & bit)
            text[position] = text[position] == u'x' ? withExecute : withoutExecute;
    };
    special(04000, 2, u's', u'S');
    special(02000, 5, u's', u'S');
    special(01000, 8, u't', u'T');
    return text;
}
