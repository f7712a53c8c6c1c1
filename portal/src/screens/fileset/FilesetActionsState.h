#pragma once
// The state of one action area (FilesetActions): the status it shows (_status), which button
// that gives with its label, icon, enabling, style and More Options menu, and the request
// operations. The view draws it and asks it to act after the connection check has passed.
// Outcome strips go through the shell's snack bar. User-interface thread only.

#include "portal/src/api/ServerApi.h"
#include "portal/src/screens/fileset/FilesetView.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

class KioskAppState;

class FilesetActionsState : public QObject {
    Q_OBJECT
    // "install", "uninstall", "requesting", "requested", "uninstalling", or "" for nothing.
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString iconAsset READ iconAsset NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool lightStyle READ lightStyle NOTIFY changed)
    // [{label, icon, id}] in menu order; empty without a menu.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString status READ statusName NOTIFY changed)
    // The part of the download done (0 to 1) while a requested install reports it, else -1.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

public:
    FilesetActionsState(FilesetView* fileset, ServerApi& api, KioskAppState& kiosk, bool withIcon, bool withMoreOptions,
                        QObject* parent = nullptr);

    FilesetStatus shownStatus() const { return _status; }
    bool drawnWith(bool withIcon, bool withMoreOptions) const
    {
        return m_withIcon == withIcon && m_withMoreOptions == withMoreOptions;
    }
    QString statusName() const { return filesetStatusName(_status); }
    QString mode() const;
    QString label() const;
    QString iconAsset() const;
    bool enabled() const;
    bool lightStyle() const;
    QVariantList options() const;
    double progress() const;
    QString confirmTitle() const;
    QString confirmText() const;

    // The parent drew the area again: the status model's status, installed shown as not
    // installed while an update is available.
    Q_INVOKABLE void redraw();
    // After the connection check: Install (A1) and, after the confirmation, Uninstall.
    Q_INVOKABLE void install() { _installOrReinstall(InstallMode::install); }
    Q_INVOKABLE void uninstall() { _uninstall(); }
    // A menu entry by its id ("appStore", "reinstall").
    Q_INVOKABLE void runOption(const QString& id);
    // The area is no longer shown: later completions change nothing.
    Q_INVOKABLE void dispose() { m_shown = false; }

    // How long a sent request may still be refused by the daemon (its refusal comes at once)
    // before the area tells that it was requested; settable for tests.
    static int& acceptanceWaitMs();

Q_SIGNALS:
    void changed();

private:
    void _installOrReinstall(InstallMode mode);
    void _uninstall();
    void setStatus(FilesetStatus status);
    bool connected() const;
    void snack(const QString& text, const QString& type);
    // The request reached the daemon: unless it refuses it within the acceptance wait, the
    // area shows `pending` and tells `accepted`; a refusal is told by the status report alone.
    void awaitAcceptance(FilesetStatus pending, const QString& accepted);

    QPointer<FilesetView> m_fileset;
    ServerApi& m_api;
    KioskAppState& m_kiosk;
    bool m_withIcon;
    bool m_withMoreOptions;
    bool m_shown = true;
    FilesetStatus _status;
};
