#pragma once
// The manager of the separate upgrade helper program (hxcld-upgrader). Least form: the
// installed helper's version, which the inventory reports; keeping the helper installed and
// current arrives with the self-upgrade work.

#include <QObject>
#include <QString>

class ClientUpgraderManager : public QObject {
    Q_OBJECT
public:
    explicit ClientUpgraderManager(QObject* parent = nullptr);
    ~ClientUpgraderManager() override;

    // The trimmed output of "hxcld-upgrader --version" (waited for up to 5000 ms); empty when
    // the helper is missing or does not answer in time.
    virtual QString getInstalledUpgraderVersion();
};
