#pragma once
// Small free functions on text shared by several subsystems: big-endian UTF-16 for the
// binary records, the scrambler of the stored status password, word casing, line endings,
// command-line splitting and the symbolic form of a Unix file mode. All are pure functions
// of their arguments (the scrambler also reads its key) and may be called from any thread.

#include <QByteArray>
#include <QList>
#include <QString>

// What a backslash means to parseParameters.
enum BackslashFilterAction {
    EscapeWithBackslash = 0,   // a backslash makes the next character literal and is dropped
    KeepBackslashes = 1,       // a backslash is an ordinary character
};

// Two bytes per UTF-16 code unit, most significant first; no byte-order mark, no terminator.
QByteArray toUTF16BE(const QString& text);
// count big-endian code units; no terminator expected; count <= 0 gives the empty text.
QString fromUTF16BE(const char16_t* units, int count);

namespace hxmorph {
// The scrambler's key: hxmorph::RAND_STR unless configuration set another. An empty key
// restores the default.
void setScramblerKey(const QString& key);
QString scramblerKey();
} // namespace hxmorph

// Hides a value from casual reading only (XOR with the key, then the marker U+00FF); a
// text that already ends with the marker is returned unchanged.
QString morphToEncryptedText(const QString& text);
// The inverse; a text without the marker is returned unchanged.
QString morphToClearText(const QString& text);

// Every blank-separated word with its first character lower-cased (removeCaps) or
// upper-cased (addCaps); runs of blanks become one, no blank leads or trails.
QString removeCaps(const QString& text);
QString addCaps(const QString& text);

QString spacesToUnderscores(const QString& text);

// Every "\r\n" and "\n" becomes the target ending; a lone "\r" is left alone.
void convertLineEndingsToWindows(QString& text);
void convertLineEndingsToUnix(QString& text);
// True when the text holds that line ending and no other kind.
bool hasWindowsLineEndings(const QString& text);
bool hasUnixLineEndings(const QString& text);
// Removes one final "\n" (a "\r" before it stays).
void removeLastLineEnding(QString& text);

// Splits at white space outside double quotes; quotes stay part of the arguments.
QList<QString> parseParameters(const QString& commandLine, BackslashFilterAction action);

// The text after the first "=", or the whole text when there is none.
QString stripNameFromNameValuePair(const QString& text);

// "rwxr-xr-x" and the like, with s/S, s/S and t/T for the set-id and sticky bits.
QString convertUnixModeToString(unsigned short mode);
