#pragma once
// The entries of one INI section in the order the file lists them. Lists whose order carries
// meaning (a tile's code is its entry's position) need it; the platform's INI readers sort keys.
#include <QList>
#include <QString>

struct IniEntry {
    QString key, value;
};

// Entries of [section] (section names without regard to case) in file order: "key=value" lines,
// both trimmed; comment lines (";" or "#"), blank lines and lines without "=" are skipped; a key
// listed twice keeps its first place and its last value. Empty when the file or section is
// missing. The file is read as UTF-8 (a byte-order mark is dropped).
QList<IniEntry> ReadIniSectionInOrder(const QString& file, const QString& section);
