#pragma once
// Announces one service on the local network by DNS-SD for as long as the object lives; the
// system's answers come through the reference's descriptor, watched in the owning thread.
// Failures are silent: the service works without its announcement.

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace HX {

struct BonjourRecord {
    QString serviceName;    // empty: the system chooses (the computer's name)
    QString registeredType; // "_hxcld._tcp"
    QString replyDomain;    // empty: the default domains

    bool operator==(const BonjourRecord&) const = default;
};

class BonjourServiceRegister : public QObject {
    Q_OBJECT
public:
    explicit BonjourServiceRegister(QObject* parent = nullptr);
    // Deregisters the service.
    ~BonjourServiceRegister() override;

    void registerService(const BonjourRecord& record, quint16 port);
    void registerService(const QString& name, const QString& type, const QString& domain, quint16 port);
    void registerService(const QString& name, const QString& type, quint16 port);
    void registerService(const QString& type, quint16 port);

    // The record as the system finally registered it; empty until it answered.
    BonjourRecord registeredRecord() const;

public Q_SLOTS:
    void readyRead();

private:
    struct Private;
    std::unique_ptr<Private> d;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace HX
