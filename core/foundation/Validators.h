#pragma once
// Small checks and clean-ups of single values, and the open-files limit raised at start-up.
// All may be called from any thread.

#include <QString>

#include <cstdint>

// True when the text holds "/>" or "</".
bool isHtml(const QString& text);

// Six colon-separated pairs of hexadecimal digits, in either case; the empty text passes.
bool validateMacAddress(const QString& text);

// Upper-case letters A to Z and digits only; the empty text passes.
bool validateSerialNumber(const QString& text);

// A serial number for a Mac platform code, a MAC address for every other code.
bool serialOrMacMatchesPlatform(const QString& text, unsigned char platform);

// The path with each of : * ? " < > | replaced by "_" (slashes and backslashes stay).
QString cleanPathForCompressor(const QString& path);

// Raises the soft open-files limit to 12288 when it is lower (and the hard limit with it
// when that is lower too) and returns the soft limit in force afterwards. Meant for start-up.
uint64_t setLimits();
