#pragma once
// The daemon's application object and its run: start-up in the documented order, the event
// loop, the end sequence; the SIGINT/SIGTERM handler; the trust-store set-up shared with the
// certificate-clearing command.

#include <QCoreApplication>
#include <QString>

class ClientSecurity;
class SSLCertificateTrustStore;

class HXClientApplication : public QCoreApplication {
public:
    // argc and argv must outlive the object (QCoreApplication keeps referring to them).
    HXClientApplication(int& argc, char** argv);
    ~HXClientApplication() override;

    // A std::exception escaping an event handler is logged ("Caught exception: %1") and the
    // event counts as not handled; the loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;
};

// What the command line hands to the daemon run.
struct DaemonOptions {
    QString configPath;
    bool console = false;
    bool verify = false;
    bool loadTest = false;
};

// Start-up, event loop and end sequence; returns the process exit code.
int runDaemon(int& argc, char** argv, const DaemonOptions& options);

// Creates the CA trust store on the data root's "trust_store" (a child of the application
// object, which must exist) and starts the client identity's certificate check; without an
// identity, the process's.
SSLCertificateTrustStore* initTrustStoreAndSecurity(ClientSecurity& security);
SSLCertificateTrustStore* initTrustStoreAndSecurity();

// While nobody is logged in at the console and an installer left its deferred-fixup list in
// the user cache folder, waits 15 s, then 5 s at a time as long as "Installer" or "Setup
// Assistant" runs. Blocks the calling thread; ends early on shutdown.
void waitForInstaller();
// Tests only: the two pauses (15000 and 5000 ms by default).
void setInstallerWaitDelaysForTests(int firstMs, int repeatMs);

// SIGINT and SIGTERM: sets the shutdown flag at once; the log line and the quit follow on the
// main thread (the handler itself only does what is safe in signal context).
void handle_term(int signal);

// Moves one key from the native settings of organisation "Halvex" and application `source`
// to the ini settings of application `target`. Nothing in the daemon calls it.
void move_app_setting(const QString& key, const QString& source, const QString& target);
