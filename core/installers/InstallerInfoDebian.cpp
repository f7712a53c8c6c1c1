// The Debian rules of InstallerInfo: the version order dpkg uses and the tests of a dpkg
// Status value ("install ok installed").
#include "core/installers/InstallerInfo.h"

#include <QStringList>

namespace {

struct DebianVersion {
    qint64 epoch = 0;
    QByteArray upstream; // Latin-1 bytes; characters outside Latin-1 become '?'
    QByteArray revision; // empty when the version has none

    static DebianVersion parse(const QString& text);
};

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// '~' before the end of the text, the end before letters, letters before bytes from 0x80,
// those before ASCII punctuation. Letters are ASCII only, as in the C locale.
int debianCharOrder(char c)
{
    if (c == 0 || isAsciiDigit(c))
        return 0;
    if (c == '~')
        return -1;
    if (isAsciiLetter(c))
        return c;
    return int(static_cast<signed char>(c)) + 256;
}

// dpkg reads its versions as C strings: a NUL ends the text.
QByteArray untilNul(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

QStringList dpkgStatusWords(QStringView status)
{
    return status.trimmed().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

DebianVersion DebianVersion::parse(const QString& text)
{
    DebianVersion version;
    QString rest = text.trimmed();
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const qint64 epoch = rest.left(colon).toLongLong(&ok);
        version.epoch = ok ? epoch : 0;
        rest = rest.mid(colon + 1);
    }
    const qsizetype dash = rest.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        version.upstream = rest.left(dash).toLatin1();
        version.revision = rest.mid(dash + 1).toLatin1();
    } else {
        version.upstream = rest.toLatin1();
    }
    return version;
}

int debianPartCompare(const QByteArray& xBytes, const QByteArray& yBytes)
{
    const QByteArray x = untilNul(xBytes);
    const QByteArray y = untilNul(yBytes);
    qsizetype i = 0;
    qsizetype j = 0;
    auto at = [](const QByteArray& s, qsizetype k) { return k < s.size() ? s.at(k) : '\0'; };
    while (i < x.size() || j < y.size()) {
        while ((i < x.size() && !isAsciiDigit(at(x, i))) || (j < y.size() && !isAsciiDigit(at(y, j)))) {
            const int ox = debianCharOrder(at(x, i));
            const int oy = debianCharOrder(at(y, j));
            if (ox != oy)
                return ox - oy;
            if (i < x.size())
                ++i;
            if (j < y.size())
                ++j;
        }
        while (at(x, i) == '0')
            ++i;
        while (at(y, j) == '0')
            ++j;
        int firstDifference = 0;
        while (isAsciiDigit(at(x, i)) && isAsciiDigit(at(y, j))) {
            if (firstDifference == 0)
                firstDifference = at(x, i) - at(y, j);
            ++i;
            ++j;
        }
        if (isAsciiDigit(at(x, i)))
            return 1;
        if (isAsciiDigit(at(y, j)))
            return -1;
        if (firstDifference != 0)
            return firstDifference;
    }
    return 0;
}

} // namespace

int InstallerInfo::compareDebianVersions(const QString& a, const QString& b)
{
    const DebianVersion va = DebianVersion::parse(a);
    const DebianVersion vb = DebianVersion::parse(b);
    if (va.epoch != vb.epoch)
        return va.epoch < vb.epoch ? -1 : 1;
    const int upstream = debianPartCompare(va.upstream, vb.upstream);
    if (upstream != 0)
        return upstream;
    return debianPartCompare(va.revision, vb.revision);
}

bool InstallerInfo::isDpkgStatusInstalled(QStringView status)
{
    const QStringList words = dpkgStatusWords(status);
    return words.size() == 3 && words.at(1) == QLatin1String("ok") && words.at(2) == QLatin1String("installed");
}

bool InstallerInfo::isDpkgStatusHeld(QStringView status)
{
    const QStringList words = dpkgStatusWords(status);
    return words.size() == 3 && words.at(0) == QLatin1String("hold");
}

