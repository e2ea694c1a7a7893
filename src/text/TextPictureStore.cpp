#include "text/TextPictureStore.h"

#include "text/TextImageRules.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <unistd.h>

namespace tx {

namespace {

// A second name for a file; a copy where the file system has no links.
bool linkOrCopy(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::link(a.constData(), b.constData()) == 0)
        return true;
    if (errno == ENOENT || errno == EEXIST)
        return false;
    return QFile::copy(from, to);
}

} // namespace

TextPictureStore::TextPictureStore(QString folder, qint64 maxBytes, int maxPictures)
    : m_folder(std::move(folder)), m_maxBytes(maxBytes), m_maxPictures(maxPictures) {
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
}

QByteArray TextPictureStore::Key(const TTextInfo& text, const QString& styleFile, QSize frame) {
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // Numbers at the precision a project file keeps (5 decimals), so that a record read back
        // from a file is the same picture as the one it was written from; a box that came back
        // from another frame shape within that precision too. Sub-pixel differences below it
        // (0.02 px of a 1920 px frame) draw the same picture.
        auto real = [&](double v) {
            s << qint64(std::isfinite(v) ? std::nearbyint(static_cast<long double>(v) * 100000.0L) : 0);
        };
        const TTextParam& p = text.TextParam;
        const bool itself = RecordDrawsItself(text);
        // Whether the record was edited is a yes or no: a project file reads it back as -1 where
        // the editor set 1.
        s << qint32(itself ? 1 : 0) << (itself ? QString() : styleFile) << qint32(text.bEdit != 0 ? 1 : 0)
          << qint32(text.nAngle);
        for (const float v : {text.rcPos.Left, text.rcPos.Top, text.rcPos.Right, text.rcPos.Bottom})
            real(v);
        s << qint32(frame.width()) << qint32(frame.height());
        s << p.nType << p.nIndex << p.nMotion;
        for (const double v : {p.dbMotionTime, p.dbDelayTime, p.dbDuration, p.dbFadeInTime, p.dbFadeOutTime})
            real(v);
        s << p.strText;
        // The font's name up to its end: what follows the terminator is not drawn.
        const int kFontNameLength = int(std::size(p.szFontName));
        int n = 0;
        while (n < kFontNameLength && p.szFontName[n] != 0)
            ++n;
        s << QString::fromUtf16(p.szFontName, n);
        s << p.nFontSize << p.clrText;
        real(p.dbTranspancy);
        s << p.nStrokeSize << p.clrStroke << p.nShadow << p.clrShadow << p.nBold << p.nItalic << p.nUnderLine
          << p.nAlignment << p.nVertical << p.nEnableBkColor << p.clrBack;
        real(p.dbBackClrTranspancy);
        s << p.clrRect;
    }
    // A style file edited meanwhile draws another picture for a record that leans on it.
    if (!RecordDrawsItself(text) && !styleFile.isEmpty())
        bytes += QFileInfo(styleFile).lastModified().toString(Qt::ISODateWithMs).toUtf8();
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QString TextPictureStore::pathOf(const QByteArray& key) const {
    return m_folder + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".png");
}

bool TextPictureStore::Take(const QByteArray& key, const QString& file) {
    if (m_folder.isEmpty() || key.isEmpty() || file.isEmpty())
        return false;
    QMutexLocker lock(&m_lock);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    if (!linkOrCopy(pathOf(key), file)) {
        // Its store name went (the work folder emptied by hand): forgotten.
        m_bytes -= (*it)->bytes;
        m_order.erase(*it);
        m_entries.erase(it);
        return false;
    }
    m_order.splice(m_order.begin(), m_order, *it);
    ++m_taken;
    return true;
}

void TextPictureStore::Keep(const QByteArray& key, const QString& file) {
    if (m_folder.isEmpty() || key.isEmpty() || file.isEmpty())
        return;
    const qint64 bytes = QFileInfo(file).size();
    if (bytes <= 0 || bytes > m_maxBytes)
        return;
    QMutexLocker lock(&m_lock);
    if (m_entries.contains(key))
        return; // drawn twice at once by two workers: the first stays
    const QString kept = pathOf(key);
    QFile::remove(kept); // a name left by an earlier store over the same folder
    // The work folder may have been emptied by a close and made again since: the store's own
    // folder is made again inside it, but a work folder that is gone stays gone (made anew here
    // it would lack its mark, and no sweep would ever take it away).
    if (!linkOrCopy(file, kept) && !(QDir().mkdir(m_folder) && linkOrCopy(file, kept)))
        return;
    m_order.push_front({key, bytes});
    m_entries.insert(key, m_order.begin());
    m_bytes += bytes;
    ++m_kept;
    while (!m_order.empty() && (m_bytes > m_maxBytes || int(m_order.size()) > m_maxPictures))
        dropOldest();
}

void TextPictureStore::dropOldest() {
    const Entry& last = m_order.back();
    QFile::remove(pathOf(last.key));
    m_bytes -= last.bytes;
    m_entries.remove(last.key);
    m_order.pop_back();
}

int TextPictureStore::Count() const {
    QMutexLocker lock(&m_lock);
    return int(m_order.size());
}

qint64 TextPictureStore::Bytes() const {
    QMutexLocker lock(&m_lock);
    return m_bytes;
}

} // namespace tx
