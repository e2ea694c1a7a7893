/*
 * Parses INI bytes into a list of sections, each a list of entries, answers lookups on that list
 * and turns it back into bytes. Section 0 has no name, so searches by name start at index 1. Edits
 * change memory alone until updateFile writes the whole text and empties the cache of that path.
 * The cache is a single slot behind a mutex; it hands out shared pointers to const objects, so a
 * reader's object outlives its place in the slot.
 */
#include "core/MemIniFile.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <mutex>

namespace {

// One slot, not a map: a request for another path replaces what it held. The path, size and time
// together tell whether ini still matches the disk.
struct IniCache {
    std::mutex mutex;
    QString path;
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const MemIniFile> ini;
};

IniCache& iniCache() {
    static IniCache* cache = new IniCache; // workers may read texts during exit
    return *cache;
}

} // namespace

// The mutex stays held during the parse, so a second thread asking for the same unchanged file
// waits and gets the finished object instead of parsing it again.
std::shared_ptr<const MemIniFile> MemIniFile::cached(const QString& path) {
    const QFileInfo info(path);
    IniCache& cache = iniCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.ini && cache.path == path && cache.size == info.size() && cache.modified == info.lastModified())
        return cache.ini;
    auto ini = std::make_shared<const MemIniFile>(path);
    cache.path = path;
    cache.size = info.size();
    cache.modified = info.lastModified();
    cache.ini = ini;
    return ini;
}

void MemIniFile::forgetCached(const QString& file) {
    IniCache& cache = iniCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.path == file) {
        cache.ini.reset();
        cache.path.clear();
    }
}

// The unnamed section is added before the file is opened, so a missing file still gives a usable
// empty object that can be filled and written.
MemIniFile::MemIniFile(const QString& fileName) : m_fileName(fileName) {
    m_sections.append(Section{});
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    setContent(file.readAll());
    // readAll does not report a failure by itself, so the file's error state decides whether the
    // content counts as loaded.
    m_loaded = file.error() == QFileDevice::NoError;
}

void MemIniFile::setContent(const QByteArray& bytes) {
    m_sections.clear();
    m_sections.append(Section{});
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        m_encoding = Encoding::Utf16LE;
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        m_encoding = Encoding::Utf16BE;
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    } else {
        m_encoding = Encoding::Utf8;
        text = QString::fromUtf8(bytes);
    }
    // "a=1\r\n" splits into "a=1\r" and an empty piece. The loop cuts the CR and drops that last
    // piece; kept, it would add a blank line at each save.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the final line ending
        const QString trimmed = line.trimmed();
        // "[ Main ]" becomes "Main". A repeated header starts a second section of the same name,
        // and lookups then find the first.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            m_sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first "=" splits, so "a=b=c" gives key "a" and text "b=c". A line with nothing
        // before the "=", or starting with ";", is kept whole under an empty key.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';')) && !line.left(eq).trimmed().isEmpty())
            m_sections.last().entries.append(Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
        else
            m_sections.last().entries.append(Entry{QString(), line});
    }
}

QByteArray MemIniFile::content() const {
    QString text;
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections.at(s);
        if (s > 0)
            text += QLatin1Char('[') + section.name + QStringLiteral("]\r\n");
        for (const Entry& e : section.entries)
            text += (e.key.isEmpty() ? e.text : e.key + QLatin1Char('=') + e.text) + QStringLiteral("\r\n");
    }
    // The encoders write no BOM by default, so it is put in front by hand; without it the next
    // read would take UTF-16 for UTF-8.
    switch (m_encoding) {
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16LE:
        return QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(text));
    case Encoding::Utf16BE:
        return QByteArray("\xFE\xFF") + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(text));
    case Encoding::Utf8:
        break;
    }
    return text.toUtf8();
}

// The pointer leads into m_sections, so it must not be used after sections are added or removed.
const MemIniFile::Section* MemIniFile::findSection(const QString& name) const {
    for (qsizetype s = 1; s < m_sections.size(); ++s)
        if (m_sections.at(s).name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_sections.at(s);
    return nullptr;
}

MemIniFile::Section* MemIniFile::findSection(const QString& name) {
    return const_cast<Section*>(static_cast<const MemIniFile*>(this)->findSection(name));
}

// An empty key marks a kept line, so a blank key is refused before the search. Of duplicate keys
// the first one wins.
const MemIniFile::Entry* MemIniFile::findEntry(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s || key.trimmed().isEmpty())
        return nullptr;
    const QString k = key.trimmed();
    for (const Entry& e : s->entries)
        if (!e.key.isEmpty() && e.key.compare(k, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool MemIniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool MemIniFile::valueExists(const QString& section, const QString& key) const {
    return findEntry(section, key) != nullptr;
}

QStringList MemIniFile::sections() const {
    QStringList names;
    for (qsizetype s = 1; s < m_sections.size(); ++s)
        names.append(m_sections.at(s).name);
    return names;
}

QStringList MemIniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty())
                names.append(e.key);
    return names;
}

// The default stands in for a missing key only: "a=" gives an empty string.
QString MemIniFile::readString(const QString& section, const QString& key,
                               const QString& defaultValue) const {
    const Entry* e = findEntry(section, key);
    return e ? e->text : defaultValue;
}

// The sign comes off before the prefix, so "-$10" reads as -16 and "0x1F" as 31.
int MemIniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const Entry* e = findEntry(section, key);
    if (!e)
        return defaultValue;
    QString t = e->text;
    int base = 10;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, base);
    // toLongLong takes a sign of its own, so a second one, as in "--5", is refused here. The limit
    // is one above INT32_MAX to let -2147483648 through; the check after the sign is applied
    // refuses +2147483648.
    if (!ok || t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')) || v > qint64(INT32_MAX) + 1)
        return defaultValue;
    const qint64 signedValue = negative ? -v : v;
    if (signedValue > INT32_MAX)
        return defaultValue;
    return int(signedValue);
}

// Any number but 0 is true; a word such as "true" is no number and gives the default.
bool MemIniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// A blank key is ignored, since stored with an empty key the value would turn into a kept line.
void MemIniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString k = key.trimmed();
    if (k.isEmpty())
        return;
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section.trimmed(), {}});
        s = &m_sections.last();
    }
    for (Entry& e : s->entries) {
        if (!e.key.isEmpty() && e.key.compare(k, Qt::CaseInsensitive) == 0) {
            e.text = value;
            return;
        }
    }
    // After the section's last key, so trailing blank lines stay between sections.
    qsizetype at = s->entries.size();
    // With entries a=1, blank, blank, at goes from 3 to 1 and the new key lands before both
    // blanks. A comment line is not blank and stops the walk.
    while (at > 0 && s->entries.at(at - 1).key.isEmpty() && s->entries.at(at - 1).text.trimmed().isEmpty())
        --at;
    s->entries.insert(at, Entry{k, value});
}

void MemIniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void MemIniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Removes every duplicate of the key, where writeString changes only the first. Kept lines are
// skipped, so a blank key removes nothing.
void MemIniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s)
        return;
    const QString k = key.trimmed();
    s->entries.removeIf(
        [&](const Entry& e) { return !e.key.isEmpty() && e.key.compare(k, Qt::CaseInsensitive) == 0; });
}

// Runs backwards so that a removal does not shift the indexes still to be visited, and stops at 1
// to spare the unnamed section.
void MemIniFile::eraseSection(const QString& section) {
    for (qsizetype s = m_sections.size() - 1; s >= 1; --s)
        if (m_sections.at(s).name.compare(section, Qt::CaseInsensitive) == 0)
            m_sections.removeAt(s);
}

bool MemIniFile::updateFile() const {
    if (m_fileName.isEmpty())
        return false;
    // Whole or not at all: a crash or a full disk never leaves half a settings file.
    const FileWriteOutcome written = WriteFileWhole(m_fileName, content());
    // Dropped whatever the outcome: a rewrite of equal size within the clock's resolution would
    // otherwise look unchanged to cached().
    forgetCached(m_fileName);
    if (!written)
        WriteLog(QStringLiteral("Settings not written: %1").arg(written.error));
    return written.ok;
}
