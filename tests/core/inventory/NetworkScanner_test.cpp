// The network scan over interfaces the test makes up: which interfaces count as loopbacks,
// which one is current and which address the device reports, the network names, and the scans
// started by change notifications; then the readers of the Linux kernel files and the scan of
// this machine's own interfaces.

#include "core/inventory/NetworkScanner.h"
#include "core/platform/LinuxNetworkFiles.h"

#include "model/HXINetworkInterface.h"

#include "support/FakeNetworkStatus.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <QHostInfo>
#include <QSignalSpy>

namespace {

// Builds an interface purely from stored values, so no such device has to exist. Unless flags are
// passed it is up, running and no loopback. The readable name is "Port " plus the name, which is
// why the expectations below say "Port en0". Each entry gets nothing but its IP address.
NetworkInterface made(const QString& name, const QString& mac, const QStringList& addresses,
                      QNetworkInterface::InterfaceFlags flags = QNetworkInterface::IsUp | QNetworkInterface::IsRunning)
{
    QList<QNetworkAddressEntry> entries;
    for (const QString& address : addresses) {
        QNetworkAddressEntry entry;
        entry.setIp(QHostAddress(address));
        entries.append(entry);
    }
    return NetworkInterface(name, QStringLiteral("Port ") + name, mac, 1, flags, entries, QNetworkInterface::Ethernet);
}

// "name current addresses|..." per reported interface, and the current address.
QStringList summary(const HXIMacOSClient& record)
{
    QStringList lines;
    for (const HXINetworkInterface& interface : record.getNetwork_interfaces()) {
        QStringList addresses;
        for (const QVariant& address : interface.m_data.value(QStringLiteral("network_addresses")).toList())
            addresses.append(address.toMap().value(QStringLiteral("ip_address")).toString() + QLatin1Char('/')
                             + address.toMap().value(QStringLiteral("ip_version")).toString());
        lines.append(interface.m_data.value(QStringLiteral("interface_name")).toString()
                     + (interface.getCurrent() ? QStringLiteral(" current ") : QStringLiteral(" - ")) + addresses.join('|'));
    }
    // A missing key and an empty value both print as nothing after the equals sign.
    lines.append(QStringLiteral("current_ip_address=") + record.m_data.value(QStringLiteral("current_ip_address")).toString());
    return lines;
}

class NetworkScan : public ::testing::Test {
protected:
    // Scanners get no reference to this object, yet the tests steer them through it. As a fixture
    // member it is new for each test and outlives the scanners, which are locals of the test
    // bodies.
    hxtest::FakeNetworkStatus status;
};

TEST_F(NetworkScan, CurrentInterfaceAndAddress)
{
    const QString mac = QStringLiteral("a4:83:e7:11:22:33");
    // In the loopback row, lo0 drops out by its flag, utun0 by its empty hardware address, and lo1
    // and lo2 by the made-up address in either letter case. en5 stays although it has no flags and
    // no addresses, so being down does not exclude an interface.
    const struct {
        const char* name;
        QList<NetworkInterface> interfaces;
        QString primary;
        QStringList expected;
    } rows[] = {
        {"the primary interface is current, also with a link-local first address",
         {made("en1", mac, {"10.0.0.9"}), made("en0", mac, {"169.254.1.1", "192.168.1.20", "fe80::1"})},
         "en0",
         {"Port en1 - 10.0.0.9/4", "Port en0 current 169.254.1.1/4|192.168.1.20/4|fe80::1/6", "current_ip_address=169.254.1.1"}},
        {"without a primary the first routable IPv4 address decides",
         {made("en0", mac, {"fe80::2", "169.254.10.20", "10.0.0.5"}), made("en1", mac, {"10.0.0.6"})},
         QString(),
         {"Port en0 current fe80::2/6|169.254.10.20/4|10.0.0.5/4", "Port en1 - 10.0.0.6/4", "current_ip_address=10.0.0.5"}},
        {"a primary name that matches nothing leaves every interface not current",
         {made("en0", mac, {"10.0.0.5"}), made("en1", mac, {"10.0.0.6"})},
         "utun7",
         {"Port en0 - 10.0.0.5/4", "Port en1 - 10.0.0.6/4", "current_ip_address="}},
        {"IPv6 addresses never become the current address",
         {made("en0", mac, {"2001:db8::5", "fe80::5"})},
         "en0",
         {"Port en0 current 2001:db8::5/6|fe80::5/6", "current_ip_address="}},
        {"loopbacks by flag, without a hardware address, or with the loopback's made-up address are left out",
         {made("lo0", mac, {"127.0.0.1"}, QNetworkInterface::IsLoopBack | QNetworkInterface::IsUp),
          made("utun0", "", {"10.8.0.2"}), made("lo1", "02:00:4c:4f:4f:50", {"127.0.0.2"}),
          made("lo2", "02:00:4C:4F:4F:50", {"127.0.0.3"}), made("en5", mac, {}, QNetworkInterface::InterfaceFlags())},
         QString(),
         {"Port en5 - ", "current_ip_address="}},
        {"the same address twice on one interface once, on two interfaces under each",
         {made("en0", mac, {"10.0.0.5", "10.0.0.5"}), made("bridge0", mac, {"10.0.0.5"})},
         "en0",
         {"Port en0 current 10.0.0.5/4", "Port bridge0 - 10.0.0.5/4", "current_ip_address=10.0.0.5"}},
        {"only the first interface that qualifies becomes current",
         {made("en0", mac, {"169.254.3.3"}), made("en1", mac, {"10.1.1.1"}), made("en2", mac, {"10.2.2.2"})},
         QString(),
         {"Port en0 - 169.254.3.3/4", "Port en1 current 10.1.1.1/4", "Port en2 - 10.2.2.2/4", "current_ip_address=10.1.1.1"}},
    };
    // One scanner serves all rows, so a current interface or address carried over from an earlier
    // scan would show up as a wrong summary in a later row.
    NetworkScanner scanner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const HXIMacOSClient record = scanner.runScanner(row.interfaces, row.primary);
        EXPECT_EQ(summary(record), row.expected);
        // The summary does not look at other keys, so this loop catches any the scan might add to
        // the record.
        for (const QString& key : record.m_data.keys())
            EXPECT_TRUE(key == "network_interfaces" || key == "current_ip_address") << key.toStdString();
    }
}

TEST_F(NetworkScan, NetworkNamesFollowTheLinkAndTheWifiNetwork)
{
    // en3 has no entry here. An unknown link state differs from an inactive one, but both must end
    // in a null network name. en2 has a Wi-Fi name and an inactive link, which shows that the link
    // is checked first.
    status.links = {{"en0", true}, {"en1", true}, {"en2", false}};
    status.wifiNames = {{"en0", "Office WLAN"}, {"en2", "Cafe"}};
    const QString mac = QStringLiteral("a4:83:e7:11:22:33");
    NetworkScanner scanner;
    const HXIMacOSClient record = scanner.runScanner(
        {made("en0", mac, {"10.0.0.5"}), made("en1", mac, {}), made("en2", mac, {}), made("en3", mac, {})}, "en0");
    const JsonObjectList<HXINetworkInterface> interfaces = record.getNetwork_interfaces();
    // The checks below index the list up to 3, so a wrong size has to end the test here.
    ASSERT_EQ(interfaces.size(), 4u);
    EXPECT_EQ(interfaces[0].getNetwork_name(), QStringLiteral("Office WLAN"));
    // An active link without a Wi-Fi network reports the local DNS domain.
    const QString domain = QHostInfo::localDomainName();
    // The result depends on the machine running the test. Comparing strings alone would not tell a
    // null name from an empty one, hence the separate branch.
    if (domain.isNull())
        EXPECT_TRUE(interfaces[1].m_data.value("network_name").isNull());
    else
        EXPECT_EQ(interfaces[1].m_data.value("network_name").toString(), domain);
    EXPECT_TRUE(interfaces[2].m_data.value("network_name").isNull()) << "inactive link";
    EXPECT_TRUE(interfaces[3].m_data.value("network_name").isNull()) << "no link state";
    // isNull() also holds for a key that is absent, so this check is what proves that the key is
    // present with a null value.
    EXPECT_TRUE(interfaces[2].m_data.contains("network_name"));
    EXPECT_EQ(interfaces[0].m_data.value("mac_address"), mac);
    EXPECT_EQ(interfaces[0].m_data.value("interface_name"), "Port en0");
}

// The name comes from the fake status, but it is looked up among the machine's real interfaces. A
// name that is empty, unknown or a loopback yields an empty result, not a substitute.
TEST_F(NetworkScan, ThePrimaryInterfaceMustBeARealOne)
{
    NetworkScanner scanner;
    status.primary = QString();
    EXPECT_TRUE(scanner.getDefaultInterface().isEmpty());
    status.primary = QStringLiteral("nosuch0");
    EXPECT_TRUE(scanner.getDefaultInterface().isEmpty()) << "unknown to the system: no hardware address";
    status.primary = QStringLiteral("lo");
    EXPECT_TRUE(scanner.getDefaultInterface().isEmpty()) << "a loopback";
    // Takes the first interface that does not count as a loopback. One without a hardware address
    // counts as one, so tunnels of that kind are passed over as well.
    for (const QNetworkInterface& real : QNetworkInterface::allInterfaces()) {
        if (NetworkInterface(real).isLoopBack())
            continue;
        status.primary = real.name();
        EXPECT_EQ(scanner.getDefaultInterface(), real.name());
        break;
    }
}

TEST_F(NetworkScan, ChangeNotificationsStartScansUntilTheScannerGoes)
{
    {
        // The inner block ends this scanner's life before the watches are counted again below.
        NetworkScanner scanner;
        EXPECT_FALSE(scanner.runInThread());
        EXPECT_FALSE(scanner.expressDelivery());
        QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
        status.notifyChange();
        status.notifyChange();
        // The count is read right after the notifications with no event loop in between, so each
        // scan has to finish inside notifyChange(). This goes with runInThread() being false.
        EXPECT_EQ(spy.count(), 2);
        // Two changes still leave one watch: a notification does not register another.
        EXPECT_EQ(status.liveWatches(), 1);
    }
    EXPECT_EQ(status.liveWatches(), 0) << "the scanner's destructor ends its notifications";

    // Both the refusal and the log have to be in place before the scanner is constructed, because
    // the constructor registers for changes and logs the failure.
    status.refuseWatch = true;
    hxtest::LogFile log;
    NetworkScanner deaf;
    EXPECT_EQ(log.containing(QStringLiteral("FATAL NetworkScanner: SCDynamicStoreSetNotificationKeys failed to register "
                                            "notification for network changes"))
                  .size(),
              1);
    QSignalSpy spy(&deaf, &InventoryScanner::dataScanned);
    // A refused watch costs only the automatic scans. A scan started by hand still succeeds and
    // delivers its result before startScan() returns.
    EXPECT_TRUE(deaf.startScan()) << "the manager's scans still run it";
    EXPECT_EQ(spy.count(), 1);
}

TEST(NetworkInterfaceValues, StoredValuesWinOverTheWrappedInterface)
{
    // Without values there is no hardware address, so a default-constructed interface counts as a
    // loopback and a scan would leave it out.
    const NetworkInterface none;
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none.isLoopBack());
    // The wrapped system interface is empty here, so a valid result and each value read below can
    // come only from what was stored.
    const NetworkInterface given = made("en0", "A4:83:E7:11:22:33", {"10.0.0.5"});
    EXPECT_TRUE(given.isValid());
    EXPECT_FALSE(given.isLoopBack());
    EXPECT_EQ(given.name(), "en0");
    EXPECT_EQ(given.humanReadableName(), "Port en0");
    EXPECT_EQ(given.addressEntries().size(), 1);
    EXPECT_EQ(given.type(), QNetworkInterface::Ethernet);
    // A copy has to carry the stored values along, not just the wrapped interface.
    const NetworkInterface copy = given;
    EXPECT_EQ(copy.hardwareAddress(), given.hardwareAddress());
}

// --- Linux kernel files ----------------------------------------------------------------------------

TEST(LinuxNetworkFiles, TheDefaultRoute)
{
    // The kernel's table starts with this line, so the reader has to skip it. Columns are
    // separated by tabs, and a default route has zeros for both destination and mask.
    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const struct {
        const char* name;
        // With metrics 600 and 100, eth0 wins although wlan0 is listed first. Flags 0002 lack the
        // lowest bit, which the accepted 0001 and 0003 both have. The wg0 route has no gateway and
        // still counts.
        QByteArray body;
        const char* interface; // nullptr: none
    } rows[] = {
        {"one default route",
         "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "eth0"},
        {"the lowest metric wins",
         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "eth0"},
        {"a route that is not up does not count", "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", nullptr},
        {"no default route", "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", nullptr},
        {"damaged lines are skipped", "eth0\tzz\n\n\t\t\nwg0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "wg0"},
        {"empty", "", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString found = HX::defaultRouteInterface(header + row.body);
        if (row.interface)
            EXPECT_EQ(found, QString::fromLatin1(row.interface));
        else
            EXPECT_TRUE(found.isNull());
    }
}

TEST(LinuxNetworkFiles, LinkStateAndInterfaceNames)
{
    using Bytes = std::optional<QByteArray>;
    // The operational state decides when it is conclusive: "down" is inactive even with carrier 1.
    // The carrier is used when the state is "unknown" or could not be read, and it may lack the
    // newline. If neither helps, the answer is empty, which is not the same as false.
    const struct {
        Bytes operstate;
        Bytes carrier;
        std::optional<bool> active;
    } rows[] = {
        {"up\n", std::nullopt, true},          {"down\n", "1\n", false},         {"dormant\n", std::nullopt, false},
        {"lowerlayerdown\n", "0\n", false},    {"unknown\n", "1\n", true},       {"unknown\n", "0\n", false},
        {"unknown\n", std::nullopt, std::nullopt}, {std::nullopt, std::nullopt, std::nullopt}, {std::nullopt, "1", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HX::linkStateFrom(row.operstate, row.carrier), row.active)
            << (row.operstate ? row.operstate->constData() : "-") << " " << (row.carrier ? row.carrier->constData() : "-");

    for (const char* good : {"eth0", "wlp2s0", "br-1a2b3c4d5e6f", "enp0s31f6"})
        EXPECT_TRUE(HX::isPlainInterfaceName(QString::fromLatin1(good))) << good;
    // The last name has 16 characters, one more than Linux allows; the longest good name above has
    // exactly 15. Separators and dot names are refused, so an accepted name cannot lead out of a
    // folder when it is put into a path.
    for (const char* bad : {"", ".", "..", "../../etc", "eth0/x", "a b", "eth0:1", "a234567890123456"})
        EXPECT_FALSE(HX::isPlainInterfaceName(QString::fromLatin1(bad))) << bad;
}

// --- This machine -----------------------------------------------------------------------------------

TEST(NetworkScanOfThisMachine, EveryInterfaceButTheLoopbacks)
{
    NetworkScanner scanner;
    const HXIMacOSClient record = scanner.runScanner();
    // Counted with the same isLoopBack() rule the scanner applies, so a machine with nothing but
    // loopbacks expects an empty list. An interface that appears between the scan and this loop
    // would make the numbers differ.
    int expected = 0;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
        if (!NetworkInterface(interface).isLoopBack())
            ++expected;
    ASSERT_EQ(int(record.getNetwork_interfaces().size()), expected);
    for (const HXINetworkInterface& interface : record.getNetwork_interfaces()) {
        // Holds for each reported interface because one without a hardware address already counts
        // as a loopback.
        EXPECT_FALSE(interface.m_data.value("mac_address").toString().isEmpty());
        EXPECT_NE(interface.m_data.value("interface_name").toString(), "lo");
    }
    EXPECT_NE(HX::nativeNetworkStatus().watchChanges([] {}), nullptr) << "the kernel's route notifications open";
}

} // namespace
