#pragma once
// Unpacking a downloaded material package (ZIP) into its material folder, safely: an entry whose
// name is absolute, holds a ".." component or is a link is refused (the whole package fails), so
// nothing is ever written outside the folder. The entries are written into a hidden work folder
// inside the destination and moved into place only when the whole package was accepted: a
// refused package leaves no files or folders, a kill midway no half-written material. Names that
// are not UTF-8 are read as code page 936 (GBK), as the catalogue's packages were made. Limits on
// the number of entries, the unpacked size and the ratio to the package size stop archive bombs.
//
// Threads: any (the download thread unpacks).
#include <QString>
#include <cstdint>

struct TUnpackLimits {
    int64_t nMaxTotalBytes = int64_t(1) << 30; // 1 GiB unpacked in all
    int64_t nMaxRatio = 200;                   // unpacked size per package byte
    int nMaxEntries = 10000;
};

struct TUnpackResult {
    bool bOk = false;
    QString strError; // why it failed, for the log and the user
    int nFiles = 0;
};

// The entry name as a relative path inside the folder ('\' read as '/'), or empty when the name
// must be refused (absolute, a drive letter, a ".." component, empty).
QString SafeEntryPath(const QString& name);
// Raw name bytes: UTF-8 when they are valid UTF-8, else code page 936.
QString DecodeEntryName(const QByteArray& raw);

// stripTopFolder: a leading folder of that name is dropped from the entries (packages that hold a
// top folder named like the material folder unpack into that folder itself).
TUnpackResult UnpackMaterialPackage(const QString& package, const QString& destFolder,
                                    const TUnpackLimits& limits = TUnpackLimits(),
                                    const QString& stripTopFolder = QString());
