#pragma once
// An INI file held in memory: read whole, changed, written back whole, so keys of
// other owners survive. Sections and keys compare ignoring case; key and value are
// trimmed; lines that are neither (comments, blanks) are kept as they stand.
// Reads UTF-8 (with or without BOM) and UTF-16 with BOM; writes back in the
// encoding it read (UTF-8 without BOM for a new file), lines ending in CR LF.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class MemIniFile {
public:
    // The last file parsed through here, parsed again only when its size or time changed: every
    // window reads dozens of keys of one language file in a row. Writers of a file drop it
    // (updateFile does so itself).
    static std::shared_ptr<const MemIniFile> cached(const QString& path);
    static void forgetCached(const QString& path);

    enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };

    explicit MemIniFile(const QString& fileName);

    const QString& fileName() const { return m_fileName; }
    // True when the file existed and could be read.
    bool loaded() const { return m_loaded; }
    Encoding encoding() const { return m_encoding; }
    void setEncoding(Encoding encoding) { m_encoding = encoding; }

    // Replaces the content with the given file bytes (encoding detected from the BOM).
    void setContent(const QByteArray& bytes);
    QByteArray content() const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QStringLiteral("???")) const;
    // Decimal, or hexadecimal with "0x" or "$"; the default when the text is no number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Writes the whole file; false when it could not be written.
    bool updateFile() const;

private:
    struct Entry {
        QString key;  // empty for a kept line
        QString text; // the value, or the kept line
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    const Entry* findEntry(const QString& section, const QString& key) const;

    QString m_fileName;
    bool m_loaded = false;
    Encoding m_encoding = Encoding::Utf8;
    QList<Section> m_sections; // the first one, unnamed, holds the lines before any section
};
