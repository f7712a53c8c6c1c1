#pragma once
// Which macOS release runs here, which platform code describes this machine, and its stable
// identity (the hardware serial number and the fingerprint made from it).
// All functions may be called from any thread once OSVersion::systemVersion() has been read.

#include "halvex/hx_gpb/InstallersInfo.pb.h"

#include <QString>

#include <QtGlobal>

// Titles of Apple OS updates that name the device family they are for.
extern const QString iPadOSUpdateTitle;
extern const QString tvOSUpdateOldTitle;
extern const QString tvOSUpdateNewTitle;
extern const QString visionOSUpdateTitle;

// The running system's major version is exactly the release's (or, with orLater, at least it).
bool getIsVentura(bool orLater);
bool getIsSonoma(bool orLater);
bool getIsSequoia(bool orLater);
bool getIsTahoe(bool orLater);
bool getIsGoldenGate(bool orLater);
// Always false here; they still read the system version.
bool getIsWin10(bool orLater);
bool getIsWin11(bool orLater);
bool getIsWinServer2016(bool orLater);
bool getIsWinServer2019(bool orLater);
bool getIsWinServer2022(bool orLater);
bool getIsWinServer2025(bool orLater);

// The platform code of the running macOS version.
quint8 clientPlatformTypeFromSystemVersion();

// The device family an Apple OS update is for, from its title (case-sensitive): iPadOS, then
// tvOS, then visionOS; iOS otherwise.
gpb_installer::Platform updatePlatformByTitle(const QString& title);

// The hardware serial number, read once per process (a failed read is not retried); empty
// when the machine does not report one.
QString machineSerialNumber();
// Tests only: the next call reads the serial number again.
void forgetMachineSerialNumberForTests();

// 40 lowercase hexadecimal digits: SHA-1 of the serial number followed by "1". Without a
// serial number a random UUID stands in (logged at FATAL), so each such call gives a new
// value and the caller must store the one it got.
QString generateMachineFingerprint();

// Whether app-licence (VPP) installations can be made on this platform.
bool getIsVPPCapable();
