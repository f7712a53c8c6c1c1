#pragma once
// The one-byte platform codes that the server, the binary protocol, the status record, the
// inventory and the smart groups share: their table, the mapping from an OS version to a code,
// family tests, display texts, the smart-group list and icon names.
// Static operations only. The tables are built once on first use and read-only afterwards, so
// every operation may be called from any thread.

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class PlatformTools {
public:
    struct SmartGroupPlatform {
        QString description;
        quint8 constant = 0;
        bool isObsolete = false;
    };

    // Code to record; 47 rows, never changed after construction.
    static const QHash<quint8, gpb_client::Platform>& supportedPlatforms();

    // Family tests; all false for code 0. An unknown non-zero code has type UNKNOWN.
    static bool checkPlatformConstantWithType(quint8 code, gpb_client::Platform::Type type);
    static bool isPlatformMac(quint8 code);
    static bool isPlatformWin(quint8 code);
    static bool isPlatformLinux(quint8 code);
    static bool isPlatformIOS(quint8 code);
    static bool isPlatformAndroidEMM(quint8 code);
    static bool isPlatformChromeOS(quint8 code);
    static bool isPlatformMobile(quint8 code);
    static bool isPlatformDesktop(quint8 code);
    static bool isSameDesktopPlatform(quint8 a, quint8 b);

    static constexpr quint8 mac() { return 'x'; }
    static constexpr quint8 macIntel() { return 'i'; }
    static constexpr quint8 macPPC() { return 'X'; }
    static constexpr quint8 macSilicon() { return 'l'; }
    static constexpr quint8 windows() { return 'W'; }
    static constexpr quint8 windowsDravik() { return 'w'; }
    static constexpr quint8 iOSMobile() { return 'o'; }
    static constexpr quint8 linuxDesktop() { return 'L'; }
    // Has no table record: every family test is false for it.
    static constexpr quint8 androidMobile() { return 'M'; }
    static constexpr quint8 androidEMMMobile() { return 'Y'; }
    static constexpr quint8 chromeOS() { return 'A'; }
    static constexpr quint8 noPlatform() { return 0; }

    static QString platformAndroid();
    static QString platformEMMAndroid();
    static QString platformChromeBook();

    // 10.5 to 10.16 and 11 onwards by major; anything else is the generic 'x'.
    static quint8 macPlatformConstantForVersion(unsigned major, unsigned minor);
    static quint8 winPlatformConstantForVersion(unsigned major, unsigned minor, bool server,
                                                const QString& productName);
    // (major_version, minor_version) of the code's record; (0, 0) when unknown or unset.
    static std::pair<unsigned, unsigned> osVersionFromPlatformConstant(quint8 code);
    // Empty for a code that is not Windows; "11.0" for 'z' and '='; otherwise "major.minor"
    // taken from the running system's version.
    static QString getWindowsVersionFromConstant(const unsigned char& code);

    // Translated display texts; empty for code 0 and for unknown codes.
    static QString platformDescription(quint8 code, const QString& deviceType);
    static QString platformDescriptionMac();
    static QString platformDescriptionMacIntel();
    static QString platformDescriptionMacPPC();
    static QString platformDescriptionMacSilicon();
    static QString platformDescriptionWin();
    // The description followed by the packed version in parentheses (see the .cpp).
    static QString platformDescriptionWithVersion(quint8 code, unsigned version);
    static bool deviceTypeIsAppleTv(const QString& deviceType);
    static bool deviceTypeIsAppleVision(const QString& deviceType);
    // "OSX", "WIN", "LIN" or empty.
    static QString clientOsType(const unsigned char& code);

    // Qt resource paths of the administration side's icons.
    static QString platformPixmapName(quint8 code);
    static QString devicePixmapName(const QString& deviceType);

    // The 42 records that carry a smart-group order, in that order.
    static const QList<SmartGroupPlatform>& getSmartGroupDescriptionAndPlatformList();
    // Sets of codes in no meaningful order.
    static const QList<quint8>& getMacIntelPlatformConstants();
    static const QList<quint8>& getMacPPCPlatformConstants();
    static const QList<quint8>& getWinPlatformConstants();
};
