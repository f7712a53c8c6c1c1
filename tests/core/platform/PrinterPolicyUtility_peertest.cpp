// The printer list read from a private cupsd, with printers and instances made by lpadmin and
// lpoptions.

#include "core/platform/PrinterPolicyUtility.h"

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

class CupsPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        peer = std::make_unique<hxtest::Peer>(QStringLiteral("cupsd"), QStringList{});
        ASSERT_TRUE(peer->started()) << peer->error().toStdString();
        server = peer->value(QStringLiteral("SERVER"));
        // The client library reads these once, on its first call in this thread; the user's
        // own options go to HOME/.cups, never to the machine's.
        qputenv("CUPS_SERVER", server.toUtf8());
        qputenv("CUPS_SERVERROOT", peer->value(QStringLiteral("SERVERROOT")).toUtf8());
        qputenv("HOME", peer->stateDir().toUtf8());
    }

    void run(const QString& program, const QStringList& args)
    {
        QByteArray out, err;
        ASSERT_EQ(hxtest::runProgram(program, QStringList{QStringLiteral("-h"), server} + args, &out, &err), 0)
            << program.toStdString() << ": " << err.toStdString();
    }

    // The options lpoptions lists for a destination (names only; values may be quoted).
    QStringList lpoptionNames(const QString& destination)
    {
        QByteArray out;
        hxtest::runProgram(QStringLiteral("/usr/bin/lpoptions"), {QStringLiteral("-h"), server, QStringLiteral("-p"), destination},
                           &out);
        QStringList names;
        // Blank-separated "name=value" items ("name" alone for an empty value); a quoted
        // value may hold blanks of its own.
        const QString text = QString::fromUtf8(out).trimmed();
        QString token;
        QChar quote;
        for (const QChar c : text + QLatin1Char(' ')) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                token.append(c);
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                token.append(c);
            } else if (c == QLatin1Char(' ')) {
                if (!token.isEmpty())
                    names.append(token.section(QLatin1Char('='), 0, 0));
                token.clear();
            } else {
                token.append(c);
            }
        }
        names.sort();
        return names;
    }

    static QStringList optionNames(const gpb_policies::CupsPrinter& printer)
    {
        QStringList names;
        for (const auto& option : printer.options())
            names.append(QString::fromStdString(option.name()));
        names.sort();
        return names;
    }

    static QString option(const gpb_policies::CupsPrinter& printer, const char* name)
    {
        for (const auto& option : printer.options())
            if (option.name() == name)
                return QString::fromStdString(option.value());
        return QString();
    }

    std::unique_ptr<hxtest::Peer> peer;
    QString server;
};

TEST_F(CupsPeer, PrintersInstancesAndTheDefault)
{
    run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-p"), QStringLiteral("office"), QStringLiteral("-E"),
                                              QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                                              QStringLiteral("-D"), QStringLiteral("Second floor")});
    run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-p"), QStringLiteral("lab"), QStringLiteral("-E"),
                                              QStringLiteral("-v"), QStringLiteral("file:///dev/null")});
    run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), QStringLiteral("lab")});
    run(QStringLiteral("/usr/bin/lpoptions"), {QStringLiteral("-p"), QStringLiteral("lab/duplex"), QStringLiteral("-o"),
                                               QStringLiteral("sides=two-sided-long-edge")});

    QMap<QString, gpb_policies::CupsPrinter> printers;
    gpb_policies::CupsPrinter kept;
    kept.set_name("kept");
    printers.insert(QStringLiteral("kept"), kept);
    PrinterPolicyUtility::getCupsPrinters(printers);

    EXPECT_EQ(printers.keys(), (QList<QString>{QStringLiteral("kept"), QStringLiteral("lab"), QStringLiteral("office")}));

    const gpb_policies::CupsPrinter office = printers.value(QStringLiteral("office"));
    EXPECT_EQ(office.name(), "office");
    EXPECT_FALSE(office.has_instance());
    EXPECT_FALSE(office.is_default());
    EXPECT_FALSE(office.has_ppd());
    EXPECT_EQ(int(office.num_options()), office.options_size());
    EXPECT_EQ(optionNames(office).join(QLatin1Char(' ')).toStdString(),
              lpoptionNames(QStringLiteral("office")).join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(option(office, "printer-info"), QStringLiteral("Second floor"));

    // "lab" and its instance "lab/duplex" share one name: the instance, listed last, stays.
    const gpb_policies::CupsPrinter lab = printers.value(QStringLiteral("lab"));
    EXPECT_EQ(lab.instance(), "duplex");
    EXPECT_FALSE(lab.is_default()) << "the default is lab itself, not its instance";
    EXPECT_EQ(option(lab, "sides"), QStringLiteral("two-sided-long-edge"));
    EXPECT_EQ(int(lab.num_options()), lab.options_size());
    EXPECT_EQ(optionNames(lab).join(QLatin1Char(' ')).toStdString(),
              lpoptionNames(QStringLiteral("lab/duplex")).join(QLatin1Char(' ')).toStdString());
}

TEST_F(CupsPeer, DefaultFlagOfTheOnlyPrinter)
{
    run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-p"), QStringLiteral("solo"), QStringLiteral("-E"),
                                              QStringLiteral("-v"), QStringLiteral("file:///dev/null")});
    run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), QStringLiteral("solo")});
    QMap<QString, gpb_policies::CupsPrinter> printers;
    PrinterPolicyUtility::getCupsPrinters(printers);
    ASSERT_EQ(printers.size(), 1);
    EXPECT_TRUE(printers.first().is_default());
    EXPECT_FALSE(printers.first().has_instance());
}

TEST_F(CupsPeer, NoPrinters)
{
    QMap<QString, gpb_policies::CupsPrinter> printers;
    PrinterPolicyUtility::getCupsPrinters(printers);
    EXPECT_TRUE(printers.isEmpty());
}

} // namespace
