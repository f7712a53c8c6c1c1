#pragma once
// The process entry of hxcld: reads the command line and either runs a one-shot command
// (help, version, fingerprint, users, status, custom fields, certificate clearing) and ends,
// or hands over to the daemon run. One-shot commands never start the event loop, never take
// the pid lock and never start the logger, so they can run beside a running daemon.

#include <QString>
#include <QVariant>

// The process-wide load-test switch ("-load").
extern bool g_loadTestMode;

// The entry; the result is the process exit code.
int hxcldMain(int argc, char** argv);

// Prepares the custom-field file (created 0600 with the four legacy keys when missing) and
// reads "-key", "-value" and "-silent". False, with a message on standard error, when the file
// cannot be written or the key is missing.
bool get_custom_field_args(int argc, char** argv, QString& key, QVariant& value, bool& silent);
