#pragma once
// What the running-applications list inside the reboot dialog shows: the last list of the
// service (an error on the stream keeps it), its count text, and the quit requests.

#include "portal/src/services/RunningApplicationsService.h"
#include "portal/src/utils/Translate.h"

#include <QObject>
#include <QVariantList>

#include <memory>

class RunningApplicationsListState : public QObject {
    Q_OBJECT
    // [{pid, name, icon}] with icon a data URL of the PNG, or "" for the generic symbol.
    Q_PROPERTY(QVariantList applications READ applications NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString quitAllLabel READ quitAllLabel CONSTANT)
    Q_PROPERTY(QString quitLabel READ quitLabel CONSTANT)

public:
    RunningApplicationsListState(RunningApplicationsService& service, const Translate& translate, QObject* parent = nullptr);

    QVariantList applications() const;
    QString countText() const;
    QString quitAllLabel() const;
    QString quitLabel() const;
    Q_INVOKABLE QString quitTooltip(const QString& name) const;
    Q_INVOKABLE void quit(int index);
    Q_INVOKABLE void quitAll();
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void changed();

private:
    RunningApplicationsService& m_service;
    const Translate& m_translate;
    std::shared_ptr<StreamSubscription> m_subscription;
    QList<RunningApplication> m_list;
};
