#pragma once
// A program's version text: "major.minor.patch", optionally followed by a dot and a revision.

#include <QString>

#include <optional>

struct ExecutableVersion {
    QString version;  // three dot-separated decimal numbers
    QString revision; // empty when absent
};

// The whole text (white space around it ignored) must be the version; anything else: none.
std::optional<ExecutableVersion> parseExecutableFileVersion(const QString& text);
// Reading the version out of a program file is not offered on this platform: always none.
std::optional<ExecutableVersion> readExecutableVersion(const QString& path);
