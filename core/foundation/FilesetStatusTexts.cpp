/*
 * Answers questions about fileset status numbers, mostly from one constant table whose rows hold
 * the display text, severity and error flag together. Lookups go through findRow, a binary search,
 * so the table has to stay sorted by code. convertStatusToString first settles the cases that
 * depend on more than the number and only then reads the row. A code without a row is not refused:
 * it gets the generic text, severity 0 and an error flag of true. The association test and the
 * four-character conversion do not use the table.
 */
#include "core/foundation/FilesetStatusTexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// Severity and error are independent columns, so neither can be worked out from the other: 14 and
// 24 both have severity 4, but only 24 counts as an error.
struct StatusRow {
    // The search key; negative codes come first, so the table starts at -149.
    std::int32_t code;
    // The untranslated source literal. QT_TRANSLATE_NOOP only marks it for extraction; the
    // translation happens on each request, so it follows the translators installed at that moment.
    const char* text;
    // From 1 to 6 in the rows, which leaves 0 free to mean that no row was found.
    int severity;
    // Codes may share a text and differ only here: -52 and -51 both wait for a log-out, but only
    // -51 is flagged.
    bool error;
};

// Sorted by code. Rows 2 and 4 carry their default text; the variants are chosen below.
constexpr StatusRow kRows[] = {
    {-149, QT_TRANSLATE_NOOP("QObject", "Failed CRC Validation"), 1, true},
    {-52, QT_TRANSLATE_NOOP("QObject", "Waiting for user to log out..."), 5, false},
    {-51, QT_TRANSLATE_NOOP("QObject", "Waiting for user to log out..."), 5, true},
    {-50, QT_TRANSLATE_NOOP("QObject", "Waiting for user to log in..."), 5, true},
    {-32, QT_TRANSLATE_NOOP("QObject", "Network error"), 1, true},
    {-7, QT_TRANSLATE_NOOP("QObject", "Network error"), 1, true},
    {-5, QT_TRANSLATE_NOOP("QObject", "Waiting for dravik..."), 5, false},
    {1, QT_TRANSLATE_NOOP("QObject", "Idle"), 3, false},
    {2, QT_TRANSLATE_NOOP("QObject", "Downloading"), 5, false},
    {3, QT_TRANSLATE_NOOP("QObject", "Downloaded"), 3, false},
    {4, QT_TRANSLATE_NOOP("QObject", "Active"), 3, false},
    {5, QT_TRANSLATE_NOOP("QObject", "Passive"), 3, false},
    {6, QT_TRANSLATE_NOOP("QObject", "Deleted"), 4, false},
    {7, QT_TRANSLATE_NOOP("QObject", "Installed Successfully"), 3, false},
    {8, QT_TRANSLATE_NOOP("QObject", "Install failed"), 1, true},
    {9, QT_TRANSLATE_NOOP("QObject", "Disk Full!"), 1, true},
    {10, QT_TRANSLATE_NOOP("QObject", "Installer running now"), 5, false},
    {11, QT_TRANSLATE_NOOP("QObject", "Error"), 1, true},
    {12, QT_TRANSLATE_NOOP("QObject", "Files were not found on the server"), 2, true},
    {13, QT_TRANSLATE_NOOP("QObject", "Error while downloading from server"), 2, true},
    {14, QT_TRANSLATE_NOOP("QObject", "Associated"), 4, false},
    {15, QT_TRANSLATE_NOOP("QObject", "Dravik/Server Disk Full"), 1, true},
    {16, QT_TRANSLATE_NOOP("QObject", "Installation cancelled by the user"), 1, true},
    {17, QT_TRANSLATE_NOOP("QObject", "Fileset install failed, a more recent version is installed"), 1, true},
    {18, QT_TRANSLATE_NOOP("QObject", "Uninstaller running now"), 5, false},
    {19, QT_TRANSLATE_NOOP("QObject", "Uninstall failed"), 2, true},
    {21, QT_TRANSLATE_NOOP("QObject", "Activating..."), 5, false},
    {22, QT_TRANSLATE_NOOP("QObject", "Script execution failure"), 1, true},
    {23, QT_TRANSLATE_NOOP("QObject", "Not installed: client is inventory only."), 4, true},
    {24, QT_TRANSLATE_NOOP("QObject", "In Conflict(s)"), 4, true},
    {25, QT_TRANSLATE_NOOP("QObject", "Available in Kiosk"), 3, false},
    {26, QT_TRANSLATE_NOOP("QObject", "Not available in Kiosk because a non Kiosk revision is installed"), 3, true},
    {30, QT_TRANSLATE_NOOP("QObject", "Halvex client is about to close."), 2, true},
    {94, QT_TRANSLATE_NOOP("QObject", "Requirements Not Met: Winget"), 3, true},
    {95, QT_TRANSLATE_NOOP("QObject", "Requirements Not Met: Script"), 3, true},
    {96, QT_TRANSLATE_NOOP("QObject", "Requirements Not Met: Insufficient Memory"), 4, true},
    {97, QT_TRANSLATE_NOOP("QObject", "Requirements Not Met: System Version"), 3, true},
    {98, QT_TRANSLATE_NOOP("QObject", "Requirements Not Met: Architecture"), 3, true},
    {99, QT_TRANSLATE_NOOP("QObject", "Waiting for higher priority Filesets..."), 5, true},
    {101, QT_TRANSLATE_NOOP("QObject", "Mac App Store license fatal error"), 1, true},
    {102, QT_TRANSLATE_NOOP("QObject", "Mac App Store license associated"), 4, false},
    {103, QT_TRANSLATE_NOOP("QObject", "Not Enough App Store VPP license"), 2, true},
    {104, QT_TRANSLATE_NOOP("QObject", "User needs to accept the invite to the organization with a valid iTunes account."), 2, true},
    {105, QT_TRANSLATE_NOOP("QObject", "No VPP license associated to this fileset"), 2, true},
    {106, QT_TRANSLATE_NOOP("QObject", "No VPP user for this application's VPP token associated to the device."), 2, true},
    {107, QT_TRANSLATE_NOOP("QObject", "VPP user is retired."), 2, true},
    {108, QT_TRANSLATE_NOOP("QObject", "No VPP token associated to this fileset"), 2, true},
    {109, QT_TRANSLATE_NOOP("QObject", "Installed via Mac App Store"), 3, false},
    {110, QT_TRANSLATE_NOOP("QObject", "Installing via Mac App Store (can take some time)"), 5, false},
    {111, QT_TRANSLATE_NOOP("QObject", "VPP License for asset can not be assigned to a device"), 2, true},
    {112, QT_TRANSLATE_NOOP("QObject", "Application is not a VPP application."), 2, true},
    {113, QT_TRANSLATE_NOOP("QObject", "Apple MDM OS Update is not supported"), 1, true},
    {114, QT_TRANSLATE_NOOP("QObject", "Preparing MDM OS Update scheduling"), 3, false},
    {130, QT_TRANSLATE_NOOP("QObject", "Download of dependency fileset failure"), 1, true},
    {131, QT_TRANSLATE_NOOP("QObject", "Activation of dependency fileset failure"), 1, true},
    {132, QT_TRANSLATE_NOOP("QObject", "Failed to make dependencies passive."), 2, true},
    {133, QT_TRANSLATE_NOOP("QObject", "Failed to delete dependencies."), 2, true},
    {134, QT_TRANSLATE_NOOP("QObject", "Update of dependency fileset failure"), 1, true},
    {135, QT_TRANSLATE_NOOP("QObject", "Waiting for user to log out to install dependency..."), 5, true},
    {136, QT_TRANSLATE_NOOP("QObject", "Dependency fileset failed"), 2, true},
    {137, QT_TRANSLATE_NOOP("QObject", "Dependency fileset has conflict(s)"), 2, true},
    {138, QT_TRANSLATE_NOOP("QObject", "Superseded by another DDM Configuration of the same type"), 2, true},
    {210, QT_TRANSLATE_NOOP("QObject", "Skipped"), 3, false},
    {220, QT_TRANSLATE_NOOP("QObject", "Requirements Not Met: Will Not Retry"), 3, true},
    {299, QT_TRANSLATE_NOOP("QObject", "Excluded"), 6, false},
    {666, QT_TRANSLATE_NOOP("QObject", "Remote Wipe Executed"), 5, false},
    {1024, QT_TRANSLATE_NOOP("QObject", "Requirements Met"), 5, false},
    {2048, QT_TRANSLATE_NOOP("QObject", "Installed"), 3, false},
    {2049, QT_TRANSLATE_NOOP("QObject", "Handled via MDM"), 3, false},
    {2050, QT_TRANSLATE_NOOP("QObject", "Profile installation failure"), 1, true},
    {2051, QT_TRANSLATE_NOOP("QObject", "Profiles cannot be managed via the profiles command since macOS 11"), 1, true},
    {3000, QT_TRANSLATE_NOOP("QObject", "Profile is partially installed."), 2, true},
    {3001, QT_TRANSLATE_NOOP("QObject", "Windows Profile requires an MDM device."), 1, true},
    {3500, QT_TRANSLATE_NOOP("QObject", "Application missing on the client."), 1, false},
    {3501, QT_TRANSLATE_NOOP("QObject", "Installed application is outdated."), 2, true},
    {3600, QT_TRANSLATE_NOOP("QObject", "Software Update missing on the client."), 1, false},
    {3601, QT_TRANSLATE_NOOP("QObject", "Software Update is outdated."), 2, true},
    {3700, QT_TRANSLATE_NOOP("QObject", "Policy applied: Application blocked"), 3, false},
    {3701, QT_TRANSLATE_NOOP("QObject", "Policy applied at Google"), 3, false},
    {3702, QT_TRANSLATE_NOOP("QObject", "Removal blocked at Google"), 2, true},
    {3703, QT_TRANSLATE_NOOP("QObject", "Policy removed at Google"), 3, false},
};

// Stops the build when a row is out of order, because the binary search could then miss codes that
// are present. Equal neighbours pass this check, so a new row also needs a code that is not yet in
// the table.
static_assert(std::is_sorted(std::begin(kRows), std::end(kRows),
                             [](const StatusRow& a, const StatusRow& b) { return a.code < b.code; }));

// Gives a pointer into the constant table, valid for the whole run, or null when the code has no
// row; callers must test it.
const StatusRow* findRow(std::int32_t code)
{
    // Finds the first row whose code is not below the wanted one, which need not be a match:
    // asking for 20 lands on the row for 21.
    const auto it = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                     [](const StatusRow& row, std::int32_t value) { return row.code < value; });
    // The end test has to come first, since a code above 3703 yields the end position, which must
    // not be dereferenced.
    return it != std::end(kRows) && it->code == code ? it : nullptr;
}

// The context given here must equal the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation and returns the English source.
QString translated(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

} // namespace

// The special cases return before the table is consulted, so their order against the lookup
// matters: 2 and 4 also have rows, which would otherwise win.
QString convertStatusToString(std::int32_t status, unsigned installType, bool withPercent)
{
    // Without withPercent, status 2 falls through to its row and reads plain "Downloading".
    if (status == kFSDownloading && withPercent)
        return translated(QT_TRANSLATE_NOOP("QObject", "Downloading: %1%"));
    // The install type counts for this status alone. A type other than 1 or 2, such as 0, drops
    // out of the block and gets "Active" from the row.
    if (status == kFSActive) {
        if (installType == 1)
            return translated(QT_TRANSLATE_NOOP("QObject", "Installed via Kiosk"));
        if (installType == 2)
            return translated(QT_TRANSLATE_NOOP("QObject", "Installed as dependency"));
    }
    const StatusRow* row = findRow(status);
    // The fallback literal is marked as well, so that it is extracted for translation like the
    // texts in the table.
    return translated(row ? row->text : QT_TRANSLATE_NOOP("QObject", "Fileset Error"));
}

// Compares the codes directly because no column groups them: 14, 24 and 25 have severities 4, 4
// and 3, and only 24 is an error.
bool filesetStatusIsAssociated(int status)
{
    return status == kFSAssociated || status == kFSInConflict || status == kFSAvailableInKiosk;
}

int filesetStatusGetSeverity(FilesetStatusValue status)
{
    const StatusRow* row = findRow(status);
    return row ? row->severity : 0;
}

// Unlike severity, where a missing row gives a neutral 0, an unknown code is reported as a failure
// here, so a new non-error status needs a row of its own.
bool filesetHasError(int status)
{
    const StatusRow* row = findRow(status);
    return row ? row->error : true;
}

// For example, 0x41424344 gives "ABCD", 0x41420044 gives "AB" because the zero byte ends the text,
// and 0 gives an empty string.
QString convert4CharToString(std::uint32_t code)
{
    QString text;
    // Visits shifts 24, 16, 8 and 0. The counter must be signed: the loop ends when it reaches -8,
    // which an unsigned type cannot hold.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>((code >> shift) & 0xFF);
        if (byte == 0)
            break;
        // Going through Latin-1 maps bytes above 127 to the code points of the same number,
        // whatever the locale.
        text += QChar(QLatin1Char(char(byte)));
    }
    return text;
}
