#pragma once
// The one-byte platform codes of managed devices: the code of a macOS release and a code's
// display name. Any thread.

#include <QString>

class PlatformTools {
public:
    // 'x' (the generic "macOS") for a release the table does not name.
    static unsigned char macPlatformConstantForVersion(unsigned major, unsigned minor);
    // Empty for code 0 and unknown codes; an iOS code names tvOS or visionOS for those
    // device types.
    static QString platformDescription(unsigned char code, const QString& deviceType);

    static bool deviceTypeIsAppleTv(const QString& deviceType);
    static bool deviceTypeIsAppleVision(const QString& deviceType);
};
