/*
 * Builds in memory a compound file that holds one named stream. The parts come in this order: a
 * 512-byte header, the stream's sectors from sector 0, one directory sector, the sector table and,
 * for large files, its extension sectors. layoutFor fixes the sector counts first, because the
 * table must describe its own sectors. compoundFileWithStream then fills the table with chains and
 * markers and appends every part in that order.
 */
#include "platform/widgets/compoundfile.h"

#include "platform/widgets/lebytes.h"

#include <QList>

namespace {

constexpr int kSector = 512;
// These are special values in the sector table. kNoStream marks a missing directory link and has
// the same value as kFreeSector.
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kMiniStreamCutoff = 4096;
constexpr int kHeaderDifat = 109;      // sector-table sectors listed in the header
constexpr int kEntriesPerSector = 128; // 32-bit entries in one sector
constexpr int kDifatPerSector = 127;   // plus the link to the next extension sector

int sectorsFor(qsizetype bytes) {
    // Rounds up: 513 bytes take 2 sectors and 0 bytes take none.
    return int((bytes + kSector - 1) / kSector);
}

// One 128-byte directory entry.
QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start,
                          quint32 size) {
    // An entry totals 128 bytes: 64 for the name, 2 for its length, 2 for type and colour, 12 for
    // the links, 36 zeros, and 12 for the start, the size and the high size word.
    QByteArray entry;
    QByteArray utf16(64, '\0');
    // Names longer than 31 characters are cut, which leaves room in the 64-byte field for a
    // terminating zero.
    for (int i = 0; i < name.size() && i < 31; ++i)
        qToLittleEndian(quint16(name[i].unicode()), utf16.data() + 2 * i);
    entry.append(utf16);
    // The length is in bytes and includes the terminator, so a 10-character name gives 22. Unused
    // entries have an empty name and 0.
    appendU16(entry, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    appendU8(entry, type);
    appendU8(entry, type == 0 ? 0 : 1); // black
    appendU32(entry, kNoStream);        // left sibling
    appendU32(entry, kNoStream);        // right sibling
    appendU32(entry, child);
    entry.append(QByteArray(16 + 4 + 8 + 8, '\0')); // class id, state, times
    appendU32(entry, start);
    appendU32(entry, size);
    appendU32(entry, 0);
    return entry;
}

struct Layout {
    int stream = 0;
    int directory = 1;
    int fat = 0;
    int difat = 0;
    int total() const { return stream + directory + fat + difat; }
};

// The sector table must also describe its own sectors and their extension sectors.
Layout layoutFor(qsizetype streamBytes) {
    Layout layout;
    layout.stream = sectorsFor(streamBytes);
    for (;;) {
        // This iterates to a fixed point, because adding table sectors can call for more of them.
        // For a 5000-byte stream, 10 stream sectors plus 1 directory sector need 1 table sector,
        // and the total of 12 still needs 1, so it stops. Past 109 table sectors (109 × 128
        // sectors, about 7 MB), each extension sector lists 127 more, so 110 table sectors need 1
        // extension.
        const int fat = (layout.total() + kEntriesPerSector - 1) / kEntriesPerSector;
        const int difat =
            fat > kHeaderDifat ? (fat - kHeaderDifat + kDifatPerSector - 1) / kDifatPerSector : 0;
        if (fat == layout.fat && difat == layout.difat)
            return layout;
        layout.fat = fat;
        layout.difat = difat;
    }
}

} // namespace

QByteArray compoundFileWithStream(const QString& streamName, QByteArray stream) {
    if (stream.size() < kMiniStreamCutoff)
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));
    const Layout layout = layoutFor(stream.size());
    const quint32 directoryStart = quint32(layout.stream);
    const quint32 fatStart = directoryStart + quint32(layout.directory);
    const quint32 difatStart = fatStart + quint32(layout.fat);

    // There are 128 entries per table sector, and entries past the sectors in use stay free.
    QList<quint32> fat(layout.fat * kEntriesPerSector, kFreeSector);
    for (int s = 0; s < layout.stream; ++s)
        fat[s] = s + 1 < layout.stream ? quint32(s + 1) : kEndOfChain;
    fat[directoryStart] = kEndOfChain;
    for (int s = 0; s < layout.fat; ++s)
        fat[fatStart + s] = kFatSector;
    for (int s = 0; s < layout.difat; ++s)
        fat[difatStart + s] = kDifatSector;

    QByteArray file;
    // The header sector plus every counted sector.
    file.reserve(qsizetype(kSector) * (1 + layout.total()));
    file.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    file.append(QByteArray(16, '\0'));
    appendU16(file, 0x003E); // minor version
    appendU16(file, 0x0003); // major version 3
    appendU16(file, 0xFFFE); // little-endian
    appendU16(file, 9);      // 512-byte sectors
    appendU16(file, 6);      // 64-byte mini sectors
    file.append(QByteArray(6, '\0'));
    appendU32(file, 0); // directory sectors (always 0 in version 3)
    appendU32(file, quint32(layout.fat));
    appendU32(file, directoryStart);
    appendU32(file, 0); // transaction signature
    appendU32(file, kMiniStreamCutoff);
    appendU32(file, kEndOfChain); // no mini sector table
    appendU32(file, 0);
    appendU32(file, layout.difat > 0 ? difatStart : kEndOfChain);
    appendU32(file, quint32(layout.difat));
    // The header lists up to 109 table sectors. Those fields and the 76 bytes before them make the
    // header exactly 512 bytes, so sector n starts at byte 512 × (n + 1).
    for (int i = 0; i < kHeaderDifat; ++i)
        appendU32(file, i < layout.fat ? fatStart + quint32(i) : kFreeSector);

    file.append(stream);
    // The last stream sector is padded so the directory starts on a sector boundary.
    file.append(QByteArray(qsizetype(layout.stream) * kSector - stream.size(), '\0'));

    QByteArray directory;
    // The root's child is entry 1, the stream, and it has no mini stream (end-of-chain start, size
    // 0). Four 128-byte entries fill the directory sector.
    directory.append(directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0));
    directory.append(directoryEntry(streamName, 2, kNoStream, 0, quint32(stream.size())));
    directory.append(directoryEntry(QString(), 0, kNoStream, 0, 0));
    directory.append(directoryEntry(QString(), 0, kNoStream, 0, 0));
    file.append(directory);

    for (quint32 entry : fat)
        appendU32(file, entry);

    // Extension sectors continue the list where the header's 109 fields stop, 127 per sector. Each
    // ends with the number of the next extension sector, or end-of-chain for the last.
    for (int d = 0; d < layout.difat; ++d) {
        for (int i = 0; i < kDifatPerSector; ++i) {
            const int listed = kHeaderDifat + d * kDifatPerSector + i;
            appendU32(file, listed < layout.fat ? fatStart + quint32(listed) : kFreeSector);
        }
        appendU32(file, d + 1 < layout.difat ? difatStart + quint32(d + 1) : kEndOfChain);
    }
    return file;
}
