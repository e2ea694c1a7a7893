/*
 * Turns a text into a project folder: each sentence is drawn on a PNG card and, where speech
 * works, spoken to a WAV, and the clips are laid on a picture track and a sound track. One running
 * time, in microseconds, places both, so a voice starts with its card. The project file is written
 * last, once the files it names are on disk.
 */
#include "TextToVideo.h"

#include "Speech.h"
#include "ToolSupport.h"
#include "core/WholeFileWriter.h"
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

namespace conv {

namespace {

constexpr int kCardWidth = 1280, kCardHeight = 720;
constexpr qint64 kMinCardUs = 2000000;

// Characters that file systems reserve become underscores, so "a/b: c" gives "a_b_ c". A title
// that is blank or starts with a dot falls back to the fixed name; others are cut to 80
// characters.
QString safeName(const QString& title) {
    QString name = title.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    return name.isEmpty() || name.startsWith(QLatin1Char('.')) ? QStringLiteral("text to video")
                                                               : name.left(80);
}

bool drawCard(const QString& sentence, const QString& file) {
    QImage card(kCardWidth, kCardHeight, QImage::Format_RGB32);
    card.fill(QColor(0x1E, 0x22, 0x2A));
    QPainter p(&card);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    font.setPixelSize(56);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(120, 80, kCardWidth - 240, kCardHeight - 160), Qt::AlignCenter | Qt::TextWordWrap,
               sentence);
    p.end();
    return WriteImageWhole(file, card, "PNG").ok;
}

// The length of a PCM WAV file's sound, µs; 0 when it is not one.
qint64 wavLength(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray b = f.readAll();
    if (b.size() < 44 || !b.startsWith("RIFF"))
        return 0;
    // The byte rate sits at offset 28 when the format chunk directly follows the 12-byte RIFF
    // header; the size check above keeps this read in range.
    const quint32 byteRate = qFromLittleEndian<quint32>(b.constData() + 28);
    // Each chunk has a 4-byte name and a 4-byte size before its body, so a 16-byte format chunk
    // leads to 12 + 8 + 16 = 36, where a plain file has its data chunk.
    qsizetype at = 12;
    while (at + 8 <= b.size() && b.mid(at, 4) != "data")
        at += 8 + qFromLittleEndian<quint32>(b.constData() + at + 4);
    if (at + 8 > b.size() || byteRate == 0)
        return 0;
    // A header may promise more sound than the file holds, so the size is cut to the bytes
    // present. At 44100 bytes a second, 66150 bytes make 1500000 µs.
    const qint64 bytes =
        std::min<qint64>(qFromLittleEndian<quint32>(b.constData() + at + 4), b.size() - at - 8);
    return bytes * 1000000 / byteRate;
}

// One clip that plays a whole file: start 2000000 and length 3000000 span 2000000 to 5000000 on
// the timeline and cut 0 to 3000000. Flags are -1 for true and 0 for false. The file must be
// written first, as its size is read here.
pj::ProjectItem item(int kind, const QString& path, qint64 start, qint64 length, bool image) {
    pj::ProjectItem it;
    it.materialType = kind == pj::kTypeMusic ? pj::kTypeMusic : pj::kTypeVideo;
    it.media.strPath = it.materialPath = path;
    it.media.bImage = image ? -1 : 0;
    it.media.bAudio = image ? 0 : -1;
    it.media.bHasAudioTrack = image ? 0 : -1;
    it.media.nVolume = 100;
    it.media.nTotalTime = length;
    it.media.nEndTime = length;
    if (image) {
        it.media.nWidth = kCardWidth;
        it.media.nHeight = kCardHeight;
        it.media.dbAspect = double(kCardWidth) / kCardHeight;
    }
    it.media.nFileSize = QFileInfo(path).size();
    it.video.nFileType = it.materialType;
    it.video.bImage = it.media.bImage;
    it.video.bAudio = it.media.bAudio;
    it.video.nStartTimeLine = start;
    it.video.nEndTimeLine = start + length;
    it.video.nStartCutTime = 0;
    it.video.nEndCutTime = length;
    it.video.nTotalTime = length;
    it.video.nWidth = it.media.nWidth;
    it.video.nHeight = it.media.nHeight;
    it.video.strPath = path;
    it.video.nVolume = 100;
    it.edit.nCutStartTime = 0;
    it.edit.nCutEndTime = length;
    it.mediaPos = {0, 0, 1, 1};
    it.displayText = QFileInfo(path).fileName();
    return it;
}

} // namespace

QStringList SplitSentences(const QString& text) {
    QStringList out;
    // The lookbehind leaves each mark with its sentence, and the space after it is optional, so
    // text written without spaces splits too: "Hi. Go!" gives "Hi." and "Go!".
    static const QRegularExpression marks(QStringLiteral("(?<=[.!?。！？])\\s*|\\n+"));
    for (const QString& part : text.split(marks, Qt::SkipEmptyParts))
        if (const QString s = part.trimmed(); !s.isEmpty())
            out << s;
    return out;
}

bool MakeTextToVideoProject(const TTextToVideoJob& job, QString& projectFile, QString& error) {
    const QStringList sentences = SplitSentences(job.text);
    if (sentences.isEmpty()) {
        error = QStringLiteral("there is no text");
        return false;
    }
    const QDir dir(job.saveDir);
    // An empty name is refused because QDir would take it for the current directory.
    if (job.saveDir.isEmpty() || !QDir().mkpath(job.saveDir)) {
        error = QStringLiteral("the output folder cannot be made");
        return false;
    }
    pj::ProjectTrack cards, voices;
    cards.type = pj::kTypeVideo;
    voices.type = pj::kTypeMusic;
    QTemporaryDir work;
    qint64 at = 0;
    for (int i = 0; i < sentences.size(); ++i) {
        const QString card = dir.filePath(QStringLiteral("card_%1.png").arg(i + 1, 3, 10, QLatin1Char('0')));
        if (!drawCard(sentences[i], card)) {
            error = QStringLiteral("the picture cannot be written: ") + card;
            return false;
        }
        // Reading time is 0.4 s for each space-separated word, so the minimum holds up to five
        // words and eight words get 3.2 s. Text without spaces counts as one word.
        qint64 length =
            std::max<qint64>(kMinCardUs, qint64(sentences[i].split(QLatin1Char(' ')).size()) * 400000);
        if (job.speak && work.isValid()) {
            const QString words = work.filePath(QStringLiteral("words.txt"));
            const QString wav =
                dir.filePath(QStringLiteral("voice_%1.wav").arg(i + 1, 3, 10, QLatin1Char('0')));
            const bool written = WriteFileWhole(words, sentences[i].toUtf8()).ok;
            QString why;
            // Failed speech is not an error: the length is then 0, no voice is added and the card
            // keeps its reading time.
            const qint64 spoken = written && t2v::SpeakToWav(words, job.voice, wav, why) ? wavLength(wav) : 0;
            if (spoken > 0) {
                voices.items << item(pj::kTypeMusic, wav, at, spoken, false);
                // The card outlasts its voice by at least 0.3 s: 4.1 s of speech stretches a 3.2 s
                // card to 4.4 s.
                length = std::max(length, spoken + 300000);
            }
        }
        cards.items << item(pj::kTypeVideo, card, at, length, true);
        at += length;
    }
    pj::ProjectDocument doc;
    doc.settings.aspectRatio = 0;
    doc.settings.totalTime = at;
    doc.settings.textToVideoTitle = job.title;
    doc.tracks << cards;
    if (!voices.items.isEmpty())
        doc.tracks << voices;
    projectFile = dir.filePath(safeName(job.title) + QStringLiteral(".pve"));
    pj::PathFolders folders;
    folders.projectDir = QDir(job.saveDir).absolutePath() + QLatin1Char('/');
    const pj::SaveOutcome saved = pj::WriteProjectFile(doc, projectFile, folders, false);
    if (!saved.ok) {
        error = saved.error;
        return false;
    }
    return true;
}

bool RunTextToVideoResult(const QString& resultFile, const QString& lang, QString& error) {
    TTextToVideoJob job;
    job.saveDir = tool::ReadResultKey(resultFile, QStringLiteral("SaveDir"));
    const QString textFile = tool::ReadResultKey(resultFile, QStringLiteral("TextSaveFile"));
    job.title = tool::ReadResultKey(resultFile, QStringLiteral("TextTitle"));
    job.voice = t2v::VoiceOfLanguage(lang);
    QFile f(textFile);
    if (textFile.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the text file cannot be read");
        return false;
    }
    job.text = QString::fromUtf8(f.readAll());
    QString project;
    if (!MakeTextToVideoProject(job, project, error))
        return false;
    // The path is stored only after the project is written, so a run that fails before this leaves
    // the key as it was.
    return tool::WriteResultKeys(resultFile, {{QStringLiteral("PVESave"), project}});
}

} // namespace conv
