#pragma once
// The pictures of texts and subtitles that have none yet, made off the GUI thread in small batches.
// An imported file brings thousands of subtitles at once, and an opened project (whichever way it
// came in: File > Open, the start page, the command line, a hand-over, the crash restore) or an
// aspect change brings every text without its picture; drawing each one's pictures on the GUI
// thread held the window for minutes. The GUI thread hands over a batch of text records (copies),
// the worker draws them, and the GUI thread takes the pictures of the items that still hold those
// records; only a few batches are in flight, so memory stays small whatever the project's size.
// The texts at and after the play-head come first: those the player shows next. Pictures drawn
// before of the same record at the same size come from the store (tx::TextPictureStore).
#include "core/UIStructAndFunction.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TImageVideo;
namespace tl {
class TimelineEditor;
}
namespace tx {
class TextPictureStore;
}

// One text's pictures, made for the record it was drawn from.
struct SubtitlePicture {
    uint64_t serial = 0; // the item
    int textIndex = 0;
    TTextInfo drawn;         // the record as it was handed over
    QString styleFile;       // what a record that does not draw itself falls back on
    bool withFull = true;    // drawn at the full-frame size too (texts; subtitles not)
    QString small, big;      // empty when the picture could not be written
    uint64_t generation = 0; // of the job when handed over: a Clear makes it stale
};
using SubtitlePictureBatch = QList<SubtitlePicture>;

// Draws batches of text records on its own thread (plain QImage work).
class TSubtitlePictureWorker : public QObject {
    Q_OBJECT
public:
    struct Sizes {
        QSize window; // the player: the caption's picture
        // The full-frame picture of texts other than subtitles (full-screen play shows it); empty:
        // none. Subtitles get none: the export draws what it lacks at its own frame size.
        QSize full;
        QString folder;
        std::shared_ptr<tx::TextPictureStore> store; // pictures already drawn; may be null
    };
    // check: called on the worker's thread for each player's picture written (the engine reads it
    // there, not on the GUI thread when the caption is made); a picture it refuses counts as not
    // written.
    TSubtitlePictureWorker(const Sizes& sizes, std::function<bool(const QString& file)> check)
        : m_sizes(sizes), m_check(std::move(check)) {}
    // Draws one text's two pictures as the hidden text window would (pure; any thread).
    static void Draw(SubtitlePicture& p, const Sizes& sizes);
    // On the worker's thread: draws the batch and hands it back (drawn).
    void draw(SubtitlePictureBatch batch);
signals:
    void drawn(SubtitlePictureBatch batch);

private:
    Sizes m_sizes;
    std::function<bool(const QString& file)> m_check;
};

class TSubtitlePictureJob : public QObject {
    Q_OBJECT
public:
    explicit TSubtitlePictureJob(QObject* parent = nullptr);
    ~TSubtitlePictureJob() override; // waits for the batch in hand, drops the rest

    // Queues the items' texts that have no picture (subtitles and other texts); sizes are read now.
    void Add(const QList<TImageVideo*>& items, const TSubtitlePictureWorker::Sizes& sizes);
    // Forgets everything queued (the project is closing); batches in flight are dropped on arrival.
    void Clear();
    // Forgets the queue and waits for the batches being drawn: once it returns no worker writes
    // into the work folder, which may then go. A later Add starts new workers.
    void Stop();
    int Pending() const { return int(m_queue.size()) + m_inFlight; }
    // The timeline's editor, which writes the pictures into the items' texts (and has the captions
    // made of them); without one the pictures that come back are thrown away.
    std::function<tl::TimelineEditor*()> editor;
    // The play-head (µs): the subtitles the player shows next are drawn first, from the play-head
    // on, then those before it. Without it the queue is taken in time order from the start.
    std::function<int64_t()> playHead;
    // Checks each picture as its caption will, on the worker that wrote it (see
    // TSubtitlePictureWorker); set before the first Add.
    std::function<bool(const QString& file)> checkPicture;

    static constexpr int kBatch = 32;
    // Workers drawing at once: the GUI thread only swaps the pictures in, so with two cores two
    // workers draw while it waits.
    static constexpr int kWorkers = 2;

private:
    void feed();
    void take(const SubtitlePictureBatch& batch);
    void stopWorkers();
    struct Worker {
        std::unique_ptr<QThread> thread;
        TSubtitlePictureWorker* worker = nullptr;
        int inFlight = 0;
    };
    std::vector<Worker> m_workers;
    TSubtitlePictureWorker::Sizes m_sizes;
    // Item serials by their start on the timeline when queued: the next batch is taken from the
    // play-head on (a lookup, not a walk), so the cost per subtitle does not grow with the count.
    std::multimap<int64_t, uint64_t> m_queue;
    int m_inFlight = 0;               // batches handed over and not back yet
    uint64_t m_generation = 0;        // new sizes or a Clear make older batches stale
    uint64_t m_workersGeneration = 0; // the generation the present workers started in
    QHash<uint64_t, int> m_flying;    // items with texts in batches handed over: their texts in flight
};

Q_DECLARE_METATYPE(SubtitlePictureBatch)
