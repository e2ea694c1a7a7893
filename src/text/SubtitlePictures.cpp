#include "text/SubtitlePictures.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "core/WindowTurns.h"
#include "text/TextImageRules.h"
#include "text/TextImages.h"
#include "text/TextPictureStore.h"
#include "textctrl/TextRender.h"
#include "textctrl/TextWndSet.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"

#include <QFile>
#include <cmath>

namespace {

constexpr int kBatchesInFlight = 2;

bool sameRecord(const TTextInfo& a, const TTextInfo& b) {
    return a.TextParam == b.TextParam && a.rcPos.Left == b.rcPos.Left && a.rcPos.Top == b.rcPos.Top &&
           a.rcPos.Right == b.rcPos.Right && a.rcPos.Bottom == b.rcPos.Bottom && a.nAngle == b.nAngle;
}

// Removes a text's picture files; imported cues have no full-frame picture (the export draws it),
// so an empty name is passed over.
void removePictures(const SubtitlePicture& p) {
    for (const QString& file : {p.small, p.big})
        if (!file.isEmpty())
            QFile::remove(file);
}

} // namespace

void TSubtitlePictureWorker::Draw(SubtitlePicture& p, const Sizes& sizes) {
    // By the one size rule of text pictures, as the text windows draw; what was drawn before of the
    // same record at the same size is linked from the store.
    auto drawAt = [&](QSize frame, bool big) -> QString {
        if (frame.isEmpty())
            return QString();
        const QString file = tx::NewTextPictureName(sizes.folder, p.drawn.TextParam.nIndex, big);
        const QByteArray key =
            sizes.store ? tx::TextPictureStore::Key(p.drawn, p.styleFile, frame) : QByteArray();
        if (sizes.store && sizes.store->Take(key, file))
            return file;
        const QImage img = tx::DrawTextPicture(p.drawn, p.styleFile, frame);
        if (img.isNull() || !WriteScratchPicture(file, img))
            return QString();
        if (sizes.store)
            sizes.store->Keep(key, file);
        return file;
    };
    p.small = drawAt(sizes.window, false);
    p.big = p.small.isEmpty() || !p.withFull ? QString() : drawAt(sizes.full, true);
}

void TSubtitlePictureWorker::draw(SubtitlePictureBatch batch) {
    for (SubtitlePicture& p : batch) {
        Draw(p, m_sizes);
        // The player's caption is made of the small picture: it is the one checked.
        if (m_check && !p.small.isEmpty() && !m_check(p.small)) {
            removePictures(p);
            p.small.clear();
            p.big.clear();
        }
    }
    emit drawn(batch);
}

TSubtitlePictureJob::TSubtitlePictureJob(QObject* parent) : QObject(parent) {
    qRegisterMetaType<SubtitlePictureBatch>();
}

TSubtitlePictureJob::~TSubtitlePictureJob() {
    stopWorkers();
}

void TSubtitlePictureJob::stopWorkers() {
    for (Worker& w : m_workers) {
        w.thread->quit();
        w.thread->wait();
        delete w.worker;
    }
    m_workers.clear();
    m_inFlight = 0;
}

void TSubtitlePictureJob::Add(const QList<TImageVideo*>& items, const TSubtitlePictureWorker::Sizes& sizes) {
    if (sizes.window.isEmpty() || sizes.folder.isEmpty())
        return;
    if (m_workers.empty() || sizes.window != m_sizes.window || sizes.full != m_sizes.full ||
        sizes.folder != m_sizes.folder || sizes.store != m_sizes.store) {
        // Workers per set of sizes; the old ones finish their batches and go, and the texts of
        // those batches are drawn again at the new sizes.
        if (!m_workers.empty()) {
            stopWorkers();
            ++m_generation;
            // Batches handed over may never come back (a worker stopped before it took them): their
            // items are queued again; one that comes back anyway finds its texts drawn and is passed.
            for (auto f = m_flying.cbegin(); f != m_flying.cend(); ++f)
                if (TImageVideo* item = TImageVideo::FindBySerial(f.key()))
                    m_queue.emplace(item->VideoItemInfo().nStartTimeLine, f.key());
            m_flying.clear();
        }
        m_workersGeneration = m_generation;
        m_sizes = sizes;
        for (int i = 0; i < kWorkers; ++i) {
            Worker w;
            w.thread = std::make_unique<QThread>();
            w.thread->setObjectName(QStringLiteral("subtitle pictures"));
            w.worker = new TSubtitlePictureWorker(sizes, checkPicture);
            w.worker->moveToThread(w.thread.get());
            connect(w.worker, &TSubtitlePictureWorker::drawn, this, &TSubtitlePictureJob::take,
                    Qt::QueuedConnection);
            w.thread->start(QThread::LowPriority);
            m_workers.push_back(std::move(w));
        }
    }
    // The items come row by row in time order: placed from the queue's end, most need no search
    // through a queue of a hundred thousand.
    // An open queues every text of the project: the window draws between slices.
    for (TImageVideo* item : items)
        if (item) {
            m_queue.emplace_hint(m_queue.end(), item->VideoItemInfo().nStartTimeLine, item->Serial());
            if (!WindowTurns::Give())
                break; // the open was cancelled: its project goes
        }
    feed();
}

void TSubtitlePictureJob::Clear() {
    m_queue.clear();
    m_flying.clear();
    ++m_generation;
}

void TSubtitlePictureJob::Stop() {
    Clear();
    stopWorkers();
}

void TSubtitlePictureJob::feed() {
    while (!m_workers.empty() && m_inFlight < kBatchesInFlight * kWorkers && !m_queue.empty()) {
        SubtitlePictureBatch batch;
        // From the subtitle under the play-head (the last that starts at or before it) on in time;
        // the queue's keys are starts, so finding it is one lookup.
        auto next = m_queue.begin();
        if (playHead) {
            next = m_queue.upper_bound(playHead());
            if (next != m_queue.begin())
                --next;
        }
        while (batch.size() < kBatch && !m_queue.empty()) {
            if (next == m_queue.end())
                next = m_queue.begin(); // then those before the play-head
            const uint64_t serial = next->second;
            next = m_queue.erase(next);
            TImageVideo* item = TImageVideo::FindBySerial(serial);
            if (!item)
                continue;
            for (int i = 0; i < item->ArrTextInfo.size(); ++i) {
                const TTextInfo& t = item->ArrTextInfo.at(i);
                if (!t.strSaveImg.isEmpty() && QFile::exists(t.strSaveImg))
                    continue;
                SubtitlePicture p;
                p.serial = serial;
                p.textIndex = i;
                p.drawn = t;
                p.styleFile = item->strMaterialPath();
                p.withFull = !item->IsSubtitle();
                p.generation = m_generation;
                batch.append(p);
                ++m_flying[serial];
            }
        }
        if (batch.isEmpty())
            continue;
        // To the worker with the fewest batches in hand.
        Worker* to = &m_workers.front();
        for (Worker& w : m_workers)
            if (w.inFlight < to->inFlight)
                to = &w;
        ++to->inFlight;
        ++m_inFlight;
        TSubtitlePictureWorker* worker = to->worker;
        QMetaObject::invokeMethod(
            worker, [worker, batch] { worker->draw(batch); }, Qt::QueuedConnection);
    }
}

void TSubtitlePictureJob::take(const SubtitlePictureBatch& batch) {
    // A batch of workers stopped since was counted out when they stopped.
    if (batch.isEmpty() || batch.first().generation >= m_workersGeneration) {
        if (m_inFlight > 0)
            --m_inFlight;
        for (Worker& w : m_workers)
            if (w.worker == sender() && w.inFlight > 0)
                --w.inFlight;
    }
    if (!batch.isEmpty() && batch.first().generation == m_generation)
        for (const SubtitlePicture& p : batch)
            if (auto f = m_flying.find(p.serial); f != m_flying.end() && --f.value() <= 0)
                m_flying.erase(f);
    const bool stale = batch.isEmpty() || batch.first().generation != m_generation;
    tl::TimelineEditor* writer = editor ? editor() : nullptr;
    std::vector<tl::DrawnTextPicture> taken;
    for (const SubtitlePicture& p : batch) {
        TImageVideo* item = stale ? nullptr : TImageVideo::FindBySerial(p.serial);
        // The item may have gone or changed its text since: then these pictures are not its own.
        // Or it got pictures of its own meanwhile (it was edited and drawn at once).
        const bool fits = writer && item && p.textIndex < item->ArrTextInfo.size() && !p.small.isEmpty() &&
                          sameRecord(item->ArrTextInfo.at(p.textIndex), p.drawn) &&
                          !QFile::exists(item->ArrTextInfo.at(p.textIndex).strSaveImg);
        if (fits) {
            taken.push_back({item, p.textIndex, p.small, p.big});
        } else {
            removePictures(p);
        }
    }
    // One announcement for the batch: the captions of all its items are made at once.
    if (!taken.empty())
        writer->TakeTextPictures(taken);
    feed();
}
