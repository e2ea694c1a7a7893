#pragma once
// Text pictures kept by what they draw: the words and style of the record, its place and angle,
// the style file it falls back on, and the frame size. A reopened project, an undone change or a
// language switch asks for pictures it drew before; they are linked from here instead of drawn
// again (a 1080p picture took about 14 ms, a reopen of 100,000 cues minutes).
//
// The store is a folder inside the work folder: each kept picture is a second name (a hard link)
// of the file written for an item, and a picture taken from the store gets a new name of its own,
// so an item's file can be removed or replaced without touching another's. The store is bounded:
// past its bytes or its count the pictures asked for least recently lose their store name (items
// keep theirs). It goes with the work folder. Any thread may use it.
#include "core/UIStructAndFunction.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSize>
#include <QString>
#include <atomic>
#include <list>

namespace tx {

class TextPictureStore {
public:
    static constexpr qint64 kMaxBytes = qint64(512) << 20;
    static constexpr int kMaxPictures = 300000;

    explicit TextPictureStore(QString folder, qint64 maxBytes = kMaxBytes, int maxPictures = kMaxPictures);

    // What a picture shows: the record (a style file only for one that does not draw itself) at a
    // frame size.
    static QByteArray Key(const TTextInfo& text, const QString& styleFile, QSize frame);

    // Gives file (a new name) the picture kept under key; false when there is none.
    bool Take(const QByteArray& key, const QString& file);
    // Keeps the picture just written at file under key.
    void Keep(const QByteArray& key, const QString& file);

    const QString& Folder() const { return m_folder; }
    int Count() const;
    qint64 Bytes() const;
    int Taken() const { return m_taken.load(); } // pictures given from the store
    int Kept() const { return m_kept.load(); }   // pictures drawn and kept

private:
    struct Entry {
        QByteArray key;
        qint64 bytes = 0;
    };
    QString pathOf(const QByteArray& key) const;
    void dropOldest(); // with m_lock held

    QString m_folder;
    qint64 m_maxBytes;
    int m_maxPictures;
    mutable QMutex m_lock;
    std::list<Entry> m_order; // most recently asked for first
    QHash<QByteArray, std::list<Entry>::iterator> m_entries;
    qint64 m_bytes = 0;
    std::atomic<int> m_taken{0}, m_kept{0};
};

} // namespace tx
