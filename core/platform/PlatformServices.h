#pragma once
// The operating-system services that macOS provides through its own frameworks (I/O Registry,
// the defaults system, file flags, workspace volume information), behind one interface.
// Production code uses the native implementation; tests install a fake.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace HX {

// One property of the platform-expert device, typed as the registry holds it. Unavailable: a
// property this platform stands in for but this machine has no value of (a virtual machine's
// firmware without a version); the platform half says so once at INFO, and readers give an empty
// text without reporting a failure.
struct PlatformPropertyValue {
    enum class Kind { Missing, Text, Data, Other, Unavailable };
    Kind kind = Kind::Missing;
    QString text;     // Kind::Text
    QByteArray data;  // Kind::Data
    QString typeName; // Kind::Other: the type's description
};

// Implementations are safe to call from any thread.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // False when the machine has no platform-expert device to ask at all.
    virtual bool hasPlatformExpertDevice() = 0;
    virtual PlatformPropertyValue platformExpertProperty(const QString& key) = 0;
    // A property of the registry entry at a path ("IODeviceTree:/rom@0"); no value when there
    // is no such entry.
    virtual std::optional<PlatformPropertyValue> registryEntryProperty(const QString& path, const QString& key) = 0;

    // The user interface locale as the system names it ("en_US", possibly "de_CH@rg=chzzzz");
    // empty when none is set.
    virtual QString localeName() = 0;

    // The immutable ("locked") flag of `name`, relative to the folder open as dirFd (AT_FDCWD
    // for a path). A final symbolic link is never followed. No value when it cannot be read.
    virtual std::optional<bool> immutableFlag(int dirFd, const QByteArray& name) = 0;
    // True when the flag now has the given value.
    virtual bool setImmutableFlag(int dirFd, const QByteArray& name, bool immutable) = 0;

    // Whether the volume holding the item can be unmounted (removable media); no value when the
    // item or its volume cannot be examined.
    virtual std::optional<bool> volumeIsUnmountable(int dirFd, const QByteArray& name) = 0;

    // The computer's user-visible name; empty when none is set.
    virtual QString computerName() = 0;
    // Short name of the user owning the graphical console, as the system configuration store
    // names it: "loginwindow" while the login screen is up, empty when there is no console.
    virtual QString consoleUserName() = 0;
    // The user interface languages in order of preference ("en-US", "de-CH"); empty when none
    // is set.
    virtual QStringList preferredLanguages() = 0;

    enum class TrustResult { Added, AlreadyPresent, Failed };
    // Adds a DER certificate to the system's store of trusted certificates.
    virtual TrustResult addTrustedCertificate(const QByteArray& der) = 0;

    // Hands the URL to the desktop's handler; false when that could not be done.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The installed services: a test's fake, or else the native implementation.
PlatformServices& platformServices();
// The implementation for the machine this program runs on.
PlatformServices& nativePlatformServices();
// Tests only: install services (not owned; nullptr goes back to the native ones).
void installPlatformServices(PlatformServices* services);
// Tests only: the native services say again what this machine lacks, as in a new process.
void forgetMissingFactNoticesForTests();

} // namespace HX
