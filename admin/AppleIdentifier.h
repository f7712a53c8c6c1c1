#pragma once
// Checks of the identifiers administrators type for Apple platform settings: developer team
// identifiers, bundle identifiers, and a bundle identifier joined with a team identifier in
// parentheses or another part in braces. Stateless; the patterns are compiled once per process.

#include <QString>

namespace HX {

class AppleIdentifier {
public:
    enum Form {
        BundleId = 1,
        BundleIdWithTeamId = 2,
        BundleIdWithBraces = 4,
    };

    AppleIdentifier() = delete;

    // With the wildcard allowed, "*APPLE*" also counts.
    static bool isValidTeamId(const QString& text, bool allowWildcard);
    static bool isValidBundleId(const QString& text);
    // `forms`: the Form flags accepted. With the wildcard allowed, "*" also counts.
    static bool isValidComposedIdentifier(const QString& text, int forms, bool allowWildcard);
};

} // namespace HX
