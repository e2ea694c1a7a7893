#pragma once
// The keys of one INI section in the order the file lists them. Tile lists number their tiles
// by this order, so the number of a key never depends on which other keys could be used.
// Sections and keys compare ignoring case; a key listed twice counts once, with its first value.
#include <QList>
#include <QString>

struct OrderedIniEntry {
    QString key;
    QString value;
};

// Empty when the file or the section is missing.
QList<OrderedIniEntry> ReadOrderedIniSection(const QString& file, const QString& section);
