#pragma once
// Platform-neutral form of one access-control entry of a file or folder. A security
// descriptor (carried after each item of a fileset container) is a list of these.
// Serialized (big-endian QDataStream): the 31 words, then the byte array in the stream's
// byte-array form (u32 length, 0xFFFFFFFF for a null array, then the bytes).

#include <QByteArray>
#include <QDataStream>
#include <QtGlobal>

#include <array>

class HXACE {
public:
    static constexpr int kWordCount = 31;
    static constexpr quint32 kFixedSize = kWordCount * 4; // 124

    // Word positions, as filled from a macOS access-control entry.
    enum Word : int {
        Tag = 0,             // 1 allow, 2 deny on macOS
        UserId = 1,
        GroupId = 2,
        IsUser = 3,          // 1 user, 0 group
        IsFile = 4,          // 1 file, 0 folder
        FixedSize = 5,       // 124
        DataLength = 6,      // byte length of the byte array
        ReadData = 8,
        WriteData = 9,
        Execute = 10,
        Delete = 11,
        AppendData = 12,
        DeleteChild = 13,
        ReadAttributes = 14,
        WriteAttributes = 15,
        ReadExtendedAttributes = 16,
        WriteExtendedAttributes = 17,
        ReadSecurity = 18,
        WriteSecurity = 19,
        ChangeOwner = 20,
        FileInherit = 21,
        FolderInherit = 22,
        OnlyInherit = 23,
        LimitInherit = 24,
        Inherited = 25,
        CapturedOnLinux = 30, // non-zero when captured on a Linux machine
    };

    HXACE() = default;

    // Equal when all 31 words are equal; the byte array (the principal's UUID) is not compared.
    bool operator==(const HXACE& other) const { return words == other.words; }

    void toStream(QDataStream& stream) const;
    // Reads the serialized form; a short read leaves zeros and the stream's status says so.
    void fromStream(QDataStream& stream);

    // Byte-swap the 31 words in place, for entries handled as raw bytes.
    void ntohl_hxace();
    void htonl_hxace();

    std::array<quint32, kWordCount> words{};
    QByteArray data; // the principal's UUID, 16 bytes
};
