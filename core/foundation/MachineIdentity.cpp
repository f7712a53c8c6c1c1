#include "core/foundation/MachineIdentity.h"

#include "core/foundation/Logger.h"
#include "core/foundation/OnceValue.h"
#include "core/foundation/PlatformTools.h"
#include "core/foundation/Utilities.h"
#include "core/platform/IORegistry.h"
#include "core/platform/OSVersion.h"

#include <QUuid>

const QString iPadOSUpdateTitle = QStringLiteral("iPadOS");
const QString tvOSUpdateOldTitle = QStringLiteral("tvOS");
const QString tvOSUpdateNewTitle = QStringLiteral("Apple TVOS");
const QString visionOSUpdateTitle = QStringLiteral("visionOS");

bool getIsVentura(bool orLater)
{
    return OSVersion::systemVersion().is(13, orLater);
}

bool getIsSonoma(bool orLater)
{
    return OSVersion::systemVersion().is(14, orLater);
}

bool getIsSequoia(bool orLater)
{
    return OSVersion::systemVersion().is(15, orLater);
}

bool getIsTahoe(bool orLater)
{
    return OSVersion::systemVersion().is(26, orLater);
}

bool getIsGoldenGate(bool orLater)
{
    return OSVersion::systemVersion().is(27, orLater);
}

namespace {
bool notWindows()
{
    OSVersion::systemVersion();
    return false;
}
} // namespace

bool getIsWin10(bool)
{
    return notWindows();
}

bool getIsWin11(bool)
{
    return notWindows();
}

bool getIsWinServer2016(bool)
{
    return notWindows();
}

bool getIsWinServer2019(bool)
{
    return notWindows();
}

bool getIsWinServer2022(bool)
{
    return notWindows();
}

bool getIsWinServer2025(bool)
{
    return notWindows();
}

quint8 clientPlatformTypeFromSystemVersion()
{
    const OSVersion version = OSVersion::systemVersion();
    return PlatformTools::macPlatformConstantForVersion(version.major, version.minor);
}

gpb_installer::Platform updatePlatformByTitle(const QString& title)
{
    if (title.contains(iPadOSUpdateTitle))
        return gpb_installer::kIpadosMDM;
    if (title.contains(tvOSUpdateOldTitle) || title.contains(tvOSUpdateNewTitle))
        return gpb_installer::kTvosMDM;
    if (title.contains(visionOSUpdateTitle))
        return gpb_installer::kVisionosMDM;
    return gpb_installer::kIosMDM;
}

namespace {
HX::OnceValue<QString> s_serialNumber;
}

QString machineSerialNumber()
{
    return s_serialNumber.get([] { return machineSerialNumber_impl(); });
}

void forgetMachineSerialNumberForTests()
{
    s_serialNumber.forget();
}

QString generateMachineFingerprint()
{
    QString text = machineSerialNumber();
    if (text.isEmpty()) {
        text = QUuid::createUuid().toString(QUuid::WithBraces);
        LOG_FATAL("Failed to get the serial number of this machine. Falling back to a random fingerprint.");
    }
    text += QLatin1Char('1');
    return HX::Utilities::sha1(text.toUtf8());
}

bool getIsVPPCapable()
{
    return true;
}
