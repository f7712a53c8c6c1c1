// compareDebianVersions against dpkg itself, on a generated table of version pairs.
#include "core/installers/InstallerInfo.h"
#include "support/RunProgram.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

// Versions dpkg accepts: an optional numeric epoch, an upstream part that begins with a digit,
// an optional revision; the characters and parts are drawn so that equal, near-equal and
// '~' cases come up often.
QString randomVersion(std::mt19937& random)
{
    static const char* const pieces[] = {"0", "1", "2", "9", "10", "01", "00", ".", ".", "~", "+", "a", "b", "z",
                                         "rc", "beta", "A", "Z", "~~", "~a", "+b", "1a", "a1"};
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    QString version;
    if (pick(4) == 0)
        version += QString::number(pick(3)) + QLatin1Char(':');
    version += QString::number(pick(3));
    const int upstreamPieces = pick(5);
    for (int i = 0; i < upstreamPieces; ++i)
        version += QLatin1String(pieces[pick(int(std::size(pieces)))]);
    if (pick(2) == 0) {
        version += QLatin1Char('-');
        version += QString::number(pick(3));
        const int revisionPieces = pick(3);
        for (int i = 0; i < revisionPieces; ++i)
            version += QLatin1String(pieces[pick(int(std::size(pieces)))]);
    }
    return version;
}

TEST(DebianVersionsPeerTest, AgreesWithDpkgCompareVersions)
{
    std::mt19937 random(20261219);
    QList<QPair<QString, QString>> pairs;
    while (pairs.size() < 600) {
        const QString a = randomVersion(random);
        // A third of the pairs differ from a by one small change, so that near-equal cases abound.
        QString b = randomVersion(random);
        if (pairs.size() % 3 == 0) {
            // After the first character of the upstream part, so that it still begins with a digit.
            const int from = int(a.indexOf(QLatin1Char(':'))) + 2;
            b = a;
            b.insert(std::uniform_int_distribution<int>(from, int(a.size()))(random), QLatin1Char('~'));
        } else if (pairs.size() % 3 == 1) {
            b = a;
        }
        pairs.append({a, b});
    }

    QByteArray input;
    for (const auto& pair : pairs)
        input += pair.first.toUtf8() + ' ' + pair.second.toUtf8() + '\n';
    const QString script = QStringLiteral(
        "while read a b; do "
        "if dpkg --compare-versions \"$a\" lt \"$b\" 2>/dev/null; then echo -1; "
        "elif dpkg --compare-versions \"$a\" eq \"$b\" 2>/dev/null; then echo 0; "
        "elif dpkg --compare-versions \"$a\" gt \"$b\" 2>/dev/null; then echo 1; "
        "else echo invalid; fi; done");
    QByteArray out;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, &out, nullptr, 240000, input), 0);
    const QList<QByteArray> answers = out.trimmed().split('\n');
    ASSERT_EQ(answers.size(), pairs.size());

    for (qsizetype i = 0; i < pairs.size(); ++i) {
        ASSERT_NE(answers.at(i), QByteArray("invalid")) << pairs.at(i).first.toStdString() << " " << pairs.at(i).second.toStdString();
        const int expected = answers.at(i).toInt();
        const int ours = InstallerInfo::compareDebianVersions(pairs.at(i).first, pairs.at(i).second);
        EXPECT_EQ((ours > 0) - (ours < 0), expected)
            << pairs.at(i).first.toStdString() << " vs " << pairs.at(i).second.toStdString();
    }
}

} // namespace
