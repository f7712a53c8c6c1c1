#pragma once
// What files and folders of a fileset revision share: the item flags that decide how an item is
// deployed, verified and removed. Set at construction and never changed.
//
// Flags word: bits 0-2 the verification setting (0 "Self Healing", 1 "Download If Missing",
// 2 "Ignore At Verify (Left Behind)"), bit 3 executable, bits 4-7 the overwrite setting (0x00
// always, 0x10 "No Overwrite": only an older target is replaced, 0x20 "Don't overwrite existing
// files upon deployment"). Other bits carry no meaning.

#include <QString>
#include <QtGlobal>

namespace HX {

class FileSystemObject {
public:
    static constexpr quint32 kVerificationMask = 0x07;
    static constexpr quint32 kExecutableFlag = 0x08;
    static constexpr quint32 kOverwriteMask = 0xF0;
    static constexpr quint32 kOverwriteIfOlder = 0x10;
    static constexpr quint32 kNeverOverwrite = 0x20;

    explicit FileSystemObject(quint32 flags) : flags(flags) {}
    virtual ~FileSystemObject() = default;

    // Verification settings 3 to 7 answer false to all three.
    bool isSelfHealing() const { return (flags & kVerificationMask) == 0; }
    bool isNotSelfHealingNonDeletable() const { return (flags & kVerificationMask) == 1; }
    bool isNonSelfHealingAndDeletable() const { return (flags & kVerificationMask) == 2; }
    bool isExecutable() const { return (flags & kExecutableFlag) != 0; }
    bool onlyOverwriteIfOlder() const { return (flags & kOverwriteMask) == kOverwriteIfOlder; }
    bool neverOverwrite() const { return (flags & kOverwriteMask) == kNeverOverwrite; }

    const quint32 flags;

protected:
    // The container keeps classic names, in which ":" separated folders and "/" was an
    // ordinary character: the first "/" becomes ":".
    static QString itemName(QString name)
    {
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            name[slash] = QLatin1Char(':');
        return name;
    }
};

} // namespace HX
