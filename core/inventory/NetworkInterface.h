#pragma once
// One network interface for the network scan: either a wrapped copy of the system's
// QNetworkInterface, or values given directly (so a caller can hand the scan interfaces that
// never touch the system). Copies share their data.

#include <QList>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QString>

#include <memory>

class NetworkInterface {
public:
    // Wraps an invalid interface.
    NetworkInterface();
    explicit NetworkInterface(const QNetworkInterface& interface);
    NetworkInterface(const QString& name, const QString& humanReadableName, const QString& hardwareAddress, int index,
                     QNetworkInterface::InterfaceFlags flags, const QList<QNetworkAddressEntry>& addressEntries,
                     QNetworkInterface::InterfaceType type);

    QString name() const;
    QString humanReadableName() const;
    QString hardwareAddress() const;
    QList<QNetworkAddressEntry> addressEntries() const;
    QNetworkInterface::InterfaceFlags flags() const;
    int index() const;
    QNetworkInterface::InterfaceType type() const;
    // Always true for given values.
    bool isValid() const;
    // A loopback by its flags, an interface without a hardware address, or the loopback's
    // made-up address 02:00:4C:4F:4F:50 (any letter case): none of them is reported.
    bool isLoopBack() const;

private:
    struct Values {
        QList<QNetworkAddressEntry> addressEntries;
        QNetworkInterface::InterfaceFlags flags;
        QString hardwareAddress;
        QString humanReadableName;
        int index = 0;
        QString name;
        QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    };

    std::shared_ptr<QNetworkInterface> m_interface;
    std::shared_ptr<Values> m_values;
};
