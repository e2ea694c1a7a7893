/*
 * makeZip builds a whole archive in memory and writeZip puts it on disk. Each entry's local
 * header, name and body go into one buffer while its central directory record grows in a second,
 * appended after the last entry and followed by the end record. Names, order and duplicates are
 * written as given.
 */
#pragma once
// ZIP files written byte by byte for the tests of package unpacking: names are raw bytes (so a
// test can write GBK names, "../" or absolute names and links), entries are stored or deflated.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <zlib.h>

namespace mdtest {

struct ZipEntry {
    QByteArray name; // raw bytes as stored
    QByteArray data;
    bool deflate = false;
    // Only sets the header flag; the name's bytes are not converted.
    bool utf8Flag = false;
    bool symlink = false; // a Unix link whose target is data
    // Affects only the attributes, so name must bring its own trailing slash; symlink wins for the
    // mode.
    bool directory = false;
};

inline QByteArray rawDeflate(const QByteArray& in) {
    z_stream z{};
    // Negative window bits give a bare deflate stream without the zlib header, as ZIP requires.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(in.size()))) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // One call finishes the stream because the buffer holds at least deflateBound bytes.
    deflate(&z, Z_FINISH);
    out.truncate(int(z.total_out));
    deflateEnd(&z);
    return out;
}

inline QByteArray makeZip(const QList<ZipEntry>& entries) {
    auto u16 = [](QByteArray& b, uint16_t v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    auto u32 = [](QByteArray& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    QByteArray zip, central;
    for (const ZipEntry& e : entries) {
        const QByteArray body = e.deflate ? rawDeflate(e.data) : e.data;
        // The checksum covers the unpacked data, even when the body is deflated.
        const uint32_t crc =
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())));
        const uint16_t flags = e.utf8Flag ? 0x0800 : 0;
        const uint16_t method = e.deflate ? 8 : 0;
        // Taken before the local header is appended: after a first entry with a 5-byte name and
        // 3-byte body it is 30 + 5 + 3 = 38.
        const uint32_t offset = uint32_t(zip.size());
        u32(zip, 0x04034b50);
        u16(zip, 20);
        u16(zip, flags);
        u16(zip, method);
        u16(zip, 0);
        u16(zip, 0x21);
        u32(zip, crc);
        u32(zip, uint32_t(body.size()));
        u32(zip, uint32_t(e.data.size()));
        u16(zip, uint16_t(e.name.size()));
        u16(zip, 0);
        zip += e.name;
        zip += body;
        uint32_t mode = e.symlink ? 0120777 : e.directory ? 040755 : 0100644;
        u32(central, 0x02014b50);
        u16(central, (3 << 8) | 20); // made on Unix: the mode below counts
        u16(central, 20);
        u16(central, flags);
        u16(central, method);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, uint32_t(body.size()));
        u32(central, uint32_t(e.data.size()));
        u16(central, uint16_t(e.name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        // The Unix mode fills the upper 16 bits, so 0100644 becomes 0x81A40000; 0x10 is the DOS
        // directory bit.
        u32(central, mode << 16 | (e.directory ? 0x10 : 0));
        u32(central, offset);
        central += e.name;
    }
    // Must be read before central is appended, as the end record points to its start.
    const uint32_t centralOffset = uint32_t(zip.size());
    zip += central;
    u32(zip, 0x06054b50);
    u16(zip, 0);
    u16(zip, 0);
    u16(zip, uint16_t(entries.size()));
    u16(zip, uint16_t(entries.size()));
    u32(zip, uint32_t(central.size()));
    u32(zip, centralOffset);
    u16(zip, 0);
    return zip;
}

// The folder must exist already; an existing file is overwritten.
inline bool writeZip(const QString& path, const QList<ZipEntry>& entries) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(makeZip(entries)) >= 0;
}

} // namespace mdtest
