/*
 * Turns the process's arguments into either one short command or the running daemon. hxcldMain()
 * wraps commandLine(), which scans the arguments from left to right: some options finish their
 * command on the spot, others only set flags that are weighed after the scan, and runDaemon() is
 * reached when no command has returned before it. The custom-field commands go through the
 * arguments again in get_custom_field_args(), the certificate command through optionValue(). Text
 * for the user passes through out() and err(), which flush at once.
 */
#include "QtClient/daemon/DaemonEntry.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/daemon/HXClientApplication.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/daemon/RoomHooks.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/VariantTools.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/transport/AuthRestClient.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include <cstdio>
#include <exception>

// Stands outside the unnamed namespace, so other translation units can refer to it. -load turns it
// on during the argument scan, nothing here turns it off again, and its value also travels to
// runDaemon() in DaemonOptions.
bool g_loadTestMode = false;

namespace {

void out(const QString& text)
{
    // Written by length and not as a format, so a percent sign in a name or path is plain data.
    // The flush makes a progress line show before the slow work that follows it, as in
    // usersCommand(), even when stdout is a pipe and therefore fully buffered.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void err(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// commandLine() decodes this with fromLatin1(), so the text has to stay within Latin-1: a UTF-8
// character added here would print as several wrong ones. Nothing ties the text to the option
// names compared in commandLine(), so a renamed option has to be changed in both places.
const char kHelp[] =
    "hxcld <params>:\n"
    "-help/-h, this help message\n"
    "-log, override the logging properties file settings (full pathname to .properties file required)\n"
    "-D, detaches the process into the background\n"
    "-V, print version information\n"
    "-VV, print detailed revision information\n"
    "-u, print out the list of non-local logged in users\n"
    "-s, print out status information\n"
    "-writecustomfield, set custom.ini key/values (e.g. -writecustomfield -key custom_string_16 -value my_new_value [-silent])\n"
    "-deletecustomfield, remove custom.ini key (e.g. -deletecustomfield -key custom_string_16 [-silent])\n"
    "--path/-c <path>, override the default configuration file path\n"
    "-clearStoredFingerprint, remove stored fingerprint from settings\n"
    "-clearCertificate, will connect to Halvex Server to ask to revoke the machine's certificate\n"
    "    -serverHost, host name to use as a Halvex Server (use with -clearCertificate)\n"
    "    -serverPort, port to use as a Halvex Server (use with -clearCertificate)\n"
    "    -token, unencoded Administrator App token to use for authentication (use with -clearCertificate). For example {a3f5c9e2-17b8-4d60-9e4b-c2d8f0a61b57}.\n"
    "-console, run in console aka not service mode (Windows)\n"
    "-verify/--verify, run client verify\n";

// Entry 0 is the program's own name, which the scans walk over as well. Decoding uses the local
// encoding, the counterpart of toLocal8Bit() in out() and err().
QStringList argumentList(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// Sets or removes one key in the custom data file. get_custom_field_args() has to run first: it
// creates the file if there is none, checks that it can be written and fills the three locals.
// When it returns false it has already told the user why, so nothing more is printed here.
int customFieldCommand(int argc, char** argv, bool write)
{
    QString key;
    QVariant value;
    bool silent = false;
    if (!get_custom_field_args(argc, argv, key, value, silent))
        return 1;
    QSettings settings(HX::PathTool::getCustomDataFilePath(), QSettings::IniFormat);
    // With -value as the last argument, value is an empty but non-null text: null is stored and
    // the printed line ends in ''. With no -value at all, null is stored too, but the line says
    // NULL.
    if (write) {
        // An empty text counts as null here, like no value at all.
        settings.setValue(key, isVariantNull(value) || value.toString().isEmpty() ? QVariant() : value);
        settings.sync();
        if (!silent)
            out(QStringLiteral("set key '") + key + QStringLiteral("' to value '")
                + (value.isNull() ? QStringLiteral("NULL") : value.toString()) + QStringLiteral("'\n"));
    } else {
        // QSettings also removes the keys below this one: removing "a" takes "a/b" with it. A key
        // that does not exist changes nothing and is no error.
        settings.remove(key);
        settings.sync();
        if (!silent)
            out(QStringLiteral("remove key '") + key + QStringLiteral("'\n"));
    }
    // Asked after sync(), which writes the file now. Left to the destructor, the write would come
    // too late for status() to show its failure. This message comes even with -silent.
    if (settings.status() != QSettings::NoError) {
        err(QStringLiteral("the custom.ini file at '") + settings.fileName() + QStringLiteral("'' cannot be written to.\n"));
        return 1;
    }
    return 0;
}

int usersCommand()
{
    out(QStringLiteral("Fetching GUI logins\n"));
    for (const QString& name : HX::LoggedOnUsers::loggedOnGUIUsers())
        out(QStringLiteral("GUI user details --> ") + name + QStringLiteral("\n"));
    out(QStringLiteral("Fetching current logged on non-local users (can take some time)...\n"));
    QString clientName;
    {
        // Held only while the name is copied: the lookup below can take long and would otherwise
        // keep other users of the configuration waiting.
        QMutexLocker lock(&HX::PrefManager::configLock());
        clientName = HX::HXSingleton<HX::PrefManager>::instance()->clientName;
    }
    const gpb_server::ClientIdentitySet users = HX::LoggedOnUsers::getLoggedOnLDAPUsers(clientName);
    for (const gpb_server::ClientIdentity& user : users.client())
        out(QStringLiteral("user details -->") + QString::fromStdString(user.DebugString()) + QStringLiteral("\n"));
    out(QStringLiteral("-- done --\n"));
    return 1;
}

// The value after the first occurrence of `option`: unset when the option is absent, null when
// it stands last.
std::optional<QString> optionValue(const QStringList& args, const QString& option)
{
    const qsizetype at = args.indexOf(option);
    if (at < 0)
        return std::nullopt;
    // The next argument is returned whatever it looks like, so "-token -serverPort" gives
    // "-serverPort" as the token. Callers tell "stands last" from "absent" by isNull(), so the
    // plain QString() must stay null and not become an empty literal.
    return at + 1 < args.size() ? args.at(at + 1) : QString();
}

int clearCertificateCommand(int argc, char** argv, const QString& configPath)
{
    // Declared first so that it outlives every step below; Qt's event loops need an application
    // object.
    QCoreApplication app(argc, argv);
    const QStringList args = argumentList(argc, argv);
    AuthRestClient* auth = AuthRestClient::instance();

    QString host;
    if (const auto given = optionValue(args, QStringLiteral("-serverHost"))) {
        if (given->isNull()) {
            err(QStringLiteral("You need to specify the server host after the serverHost parameter.\n"));
            return 1;
        }
        host = *given;
    } else {
        // The configuration is read here only when the command line names no host. server.value is
        // meaningful only after the path is set and readConfig() has run, in that order.
        HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
        prefs->setConfigPath(configPath, true);
        prefs->readConfig(false, false);
        host = prefs->server.value;
    }
    auth->setHost(host);

    // The port does not come from the configuration, even when the host does: it is this default
    // or the -serverPort value. Base 10 is fixed, so "8443" is taken and "0x20fb" is refused.
    int port = 20443;
    if (const auto given = optionValue(args, QStringLiteral("-serverPort"))) {
        if (given->isNull()) {
            err(QStringLiteral("You need to specify the server port after the serverPort parameter.\n"));
            return 1;
        }
        bool ok = false;
        port = given->toInt(&ok, 10);
        if (!ok) {
            err(QStringLiteral("Invalid port specified: ") + *given + QStringLiteral("\n"));
            return 1;
        }
    }
    auth->setPort(port);
    HX::HXSingleton<ClientSecurity>::instance()->setRestPort(static_cast<quint16>(port));

    initTrustStoreAndSecurity();
    // The identity's certificate check points the client at the configured server; the
    // request goes where the command line said.
    auth->setHost(host);
    auth->setPort(port);
    // Said only for a request that is then made.
    const auto makingRequest = [&] {
        out(QStringLiteral("Making request to ") + host + QStringLiteral(":") + QString::number(port) + QStringLiteral("\n"));
    };

    // There are two ways to authenticate, and a given token goes first. With it the shared secret
    // speaks for an administrator and the device is named by its fingerprint, so getCertificate()
    // is not called in this branch. Without it the device's own certificate and key are the proof.
    if (const auto token = optionValue(args, QStringLiteral("-token"))) {
        if (token->isNull()) {
            err(QStringLiteral("You need to specify the token after the -token parameter.\n"));
            return 1;
        }
        makingRequest();
        out(QStringLiteral("Using token.\n"));
        auth->setSharedSecret(*token);
        const QString fingerprint = HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
        const NetworkReply reply = auth->blockingClearCertificates({fingerprint});
        if (reply.errorString.isEmpty()) {
            const QVariantMap body = reply.json.toMap();
            // The reply is read as a map from outcome to a list of fingerprints. If ours is listed
            // under NOT_FOUND, the SUCCESS test fails and the second one answers. A missing name,
            // or a body that is not a map, gives an empty list, so all three tests fail and the
            // raw body is shown.
            auto holds = [&](const char* list) {
                return body.value(QLatin1String(list)).toList().contains(QVariant(fingerprint));
            };
            if (holds("SUCCESS"))
                out(QStringLiteral("Cleared the certificate successfully.\n"));
            else if (holds("NOT_FOUND"))
                out(QStringLiteral("The certificate was not found for this device. This can mean that its certificate is revoked already.\n"));
            else if (holds("ERROR"))
                err(QStringLiteral("An error occurred when revoking the certificate.\n"));
            else
                err(QStringLiteral("The server returned an unexpected payload: ") + QString::fromUtf8(reply.body) + QStringLiteral("\n"));
        } else if (reply.status == 403) {
            err(QStringLiteral("The server rejected the request. Please check your token and that the corresponding admin has the rights to modify clients.\n"));
        } else {
            err(QStringLiteral("Could not contact the server: ") + reply.errorMessage() + QStringLiteral("\n"));
        }
        return 0;
    }

    const CertAndPKey identity = HX::HXSingleton<ClientSecurity>::instance()->getCertificate();
    // Both halves are needed: the certificate says who is asking, and the private key proves it.
    if (identity.certificate().isNull() || identity.key().isNull()) {
        err(QStringLiteral("Client could not get the local certificate.\n"));
        return 1;
    }
    makingRequest();
    out(QStringLiteral("Using client certificate.\n"));
    const NetworkReply reply = auth->blockingClearCertificate(identity);
    // Unlike the token request, this one concerns a single certificate, so the absence of an error
    // is the whole answer and the body is not examined.
    if (reply.errorString.isEmpty())
        out(QStringLiteral("Cleared the certificate successfully.\n"));
    else if (reply.status == 400)
        err(QStringLiteral("The corresponding certificate could not be revoked. Was it revoked already?\n"));
    else
        err(QStringLiteral("Could not contact the server. It could be due to invalid client certificate.\n"));
    return 0;
}

int commandLine(int argc, char** argv)
{
    // Every command, not only the daemon, makes catalogs and connections and reads the configuration.
    HX::installRoomHooks();
    const QStringList args = argumentList(argc, argv);
    QString configPath = HX::PrefManager::defaultConfigPath();
    bool configGiven = false;
    bool users = false, console = false, imaging = false, clearCertificate = false, verify = false;

    // Commands that return inside the loop win over those that only set a flag, wherever they
    // stand: "-u -V" prints the version and lists no users. Between two that return, the first on
    // the command line wins.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // "--help" and "--version" are what a user of any Linux program tries first.
        if (a == QLatin1String("-h") || a == QLatin1String("-help") || a == QLatin1String("--help")) {
            out(QString::fromLatin1(kHelp));
            return 1;
        }
        if (a == QLatin1String("-V") || a == QLatin1String("--version")) {
            const HalvexVersion version;
            out(QStringLiteral("hxcld ") + version.toString(3) + QStringLiteral("\n"));
            return 0;
        }
        if (a == QLatin1String("-VV")) {
            const HalvexVersion version;
            out(QStringLiteral("hxcld ") + version.buildTag() + QStringLiteral(" (") + version.revision() + QStringLiteral(")\n"));
            return 0;
        }
        // The exit status carries the same answer as the text, so a caller can use either.
        if (a == QLatin1String("-arch")) {
            out(QStringLiteral("64 bit\n"));
            return 64;
        }
        if (a == QLatin1String("-fingerprint")) {
            out(HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint() + QStringLiteral("\n"));
            return 0;
        }
        if (a == QLatin1String("-s")) {
            // Made inside the branch and not at the top of the function, because
            // clearCertificateCommand() makes its own and Qt allows only one application object at
            // a time.
            QCoreApplication app(argc, argv);
            return HX::Catalog::printCatalogStatus().isNull() ? 1 : 0;
        }
        if (a == QLatin1String("-clearStoredFingerprint")) {
            QCoreApplication app(argc, argv);
            HX::HXSingleton<HX::ClientFingerprint>::instance()->clearStoredFingerprint();
            out(QStringLiteral("fingerprint removed\n"));
            return 0;
        }
        // The whole command line is handed over, so -key, -value and -silent may stand before or
        // after this option.
        if (a == QLatin1String("-writecustomfield") || a == QLatin1String("-custom_write"))
            return customFieldCommand(argc, argv, true);
        if (a == QLatin1String("-deletecustomfield"))
            return customFieldCommand(argc, argv, false);
        if (a == QLatin1String("-c") || a == QLatin1String("--path")) {
            // With -c as the last argument the default path stays and configGiven remains false,
            // so the existence check after the loop does not apply. Given twice, the last path
            // wins. The index is not moved past the path, which is therefore compared with the
            // options on the next turn.
            if (i + 1 < args.size()) {
                configPath = args.at(i + 1);
                configGiven = true;
            }
        } else if (a == QLatin1String("-u")) {
            users = true;
        } else if (a == QLatin1String("-v")) {
            console = true;
        } else if (a == QLatin1String("-load")) {
            g_loadTestMode = true;
        } else if (a == QLatin1String("--imaging")) {
            imaging = true;
        } else if (a == QLatin1String("-clearCertificate")) {
            clearCertificate = true;
        } else if (a == QLatin1String("-verify") || a == QLatin1String("--verify")) {
            verify = true;
        }
    }
    // Comes before the check of the configuration file, so a wrong -c path does not stop the user
    // list. That check does cover both the certificate command and the daemon.
    if (users)
        return usersCommand();
    // A file named on the command line that is not there is a mistake, not a wish for the
    // built-in settings store.
    if (configGiven && !QFileInfo::exists(configPath)) {
        err(QStringLiteral("hxcld: the configuration file given with -c does not exist: ") + configPath + QStringLiteral("\n"));
        // A status of its own: the short commands here end with 0, 1 or, for -arch, 64.
        return 2;
    }
    // A static member, set before the daemon starts and so before a controller has to exist.
    HX::MainController::m_IsImagingMode = imaging;
    if (clearCertificate)
        return clearCertificateCommand(argc, argv, configPath);
    return runDaemon(argc, argv, DaemonOptions{configPath, console, verify, g_loadTestMode});
}

} // namespace

// Fills the caller's variables only for options that are present: key and value otherwise keep
// what they held, and silent is only ever set to true, so the caller must start it at false. If an
// option is repeated the last one counts, whereas optionValue() takes the first.
bool get_custom_field_args(int argc, char** argv, QString& key, QVariant& value, bool& silent)
{
    const QString path = HX::PathTool::getCustomDataFilePath();
    if (!QFileInfo::exists(path)) {
        // Owner-only from the start; QSettings keeps the mode of the file it rewrites.
        HX::SafeFile::write(path, QByteArray(), 0600);
        // Only a file created just now gets these null entries; an existing one is left as it is.
        // The object is gone at the end of the block, before the caller opens its own QSettings on
        // the same file.
        QSettings settings(path, QSettings::IniFormat);
        for (const char* legacy : {"department", "building", "location", "monitor_id"})
            settings.setValue(QLatin1String(legacy), QVariant());
        settings.sync();
    }
    // Also catches a file that could not be created above, since a missing file does not count as
    // writable.
    if (!QFileInfo(path).isWritable()) {
        err(QStringLiteral("the custom.ini file at '") + path + QStringLiteral("'' cannot be written to.\n"));
        return false;
    }
    const QStringList args = argumentList(argc, argv);
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An option that stands last gets an empty, non-null text: for -key that fails the check
        // below, for -value it leads to a stored null. The following argument is taken as it is,
        // so "-key -silent" makes "-silent" the key and, on the next turn, turns silent on as
        // well.
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QStringLiteral("");
        if (args.at(i) == QLatin1String("-key"))
            key = next;
        else if (args.at(i) == QLatin1String("-value"))
            value = next;
        else if (args.at(i) == QLatin1String("-silent"))
            silent = true;
    }
    // An empty key must not get through: QSettings::remove() with an empty key clears the whole
    // current group, which for -deletecustomfield would be every entry in the file.
    if (key.isEmpty()) {
        err(QStringLiteral("the value of the -key parameter must be specified, and it must not be empty\n"));
        return false;
    }
    return true;
}

int hxcldMain(int argc, char** argv)
{
    // A static setter that works without an application object, so the name also holds for
    // commands that never make one, such as -V.
    QCoreApplication::setApplicationName(QStringLiteral("Halvex Client"));
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    try {
        return commandLine(argc, argv);
    } catch (...) {
        // A one-shot command that did not complete is a failure: scripts must not read it as done.
        err(QStringLiteral("CATASTROPHIC ERROR\n"));
        return 1;
    }
}
