// Text pictures kept by what they draw: a key that changes with every part of the picture and
// nothing else, pictures given back under new names of their own that outlive the store's, and a
// store that stays within its bounds.
#include "text/TextPictureStore.h"
#include "support/QtTestApp.h"
#include "text/SubtitlePictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace TextPictureStoreTest_cpp {

namespace {

TTextInfo sampleText(const QString& words) {
    TTextInfo t;
    t.bEdit = 1;
    SetTextParamText(t.TextParam, words);
    t.TextParam.nFontSize = 30;
    t.TextParam.clrText = 0xFFFFFF;
    t.TextParam.dbTranspancy = 1;
    t.TextParam.nAlignment = 1;
    t.rcPos = SLIDE_RECT{0.1f, 0.8f, 0.9f, 0.9f};
    return t;
}

QString writePicture(const QString& path, int w, QRgb colour) {
    QImage img(w, 20, QImage::Format_ARGB32);
    img.fill(colour);
    return img.save(path, "PNG") ? path : QString();
}

} // namespace

TEST(TextPictureStore, TheKeyFollowsWhatThePictureShows) {
    const TTextInfo base = sampleText(QStringLiteral("hello"));
    const QSize frame(640, 360);
    const QByteArray key = tx::TextPictureStore::Key(base, QString(), frame);
    EXPECT_EQ(key, tx::TextPictureStore::Key(base, QString(), frame)) << "the same record, the same key";
    // What the picture does not show leaves the key: the names of its files, and the style file of
    // a record that draws itself.
    TTextInfo named = base;
    named.strSaveImg = QStringLiteral("/tmp/a.png");
    named.strSaveImg_FullScreen = QStringLiteral("/tmp/a_big.png");
    EXPECT_EQ(key, tx::TextPictureStore::Key(named, QString(), frame));
    EXPECT_EQ(key, tx::TextPictureStore::Key(base, QStringLiteral("/styles/other.json"), frame));

    struct Change {
        const char* what;
        std::function<void(TTextInfo&)> change;
    };
    const std::vector<Change> changes = {
        {"words", [](TTextInfo& t) { SetTextParamText(t.TextParam, QStringLiteral("hello!")); }},
        {"font size", [](TTextInfo& t) { t.TextParam.nFontSize = 31; }},
        {"colour", [](TTextInfo& t) { t.TextParam.clrText = 0xFFFFFE; }},
        {"font", [](TTextInfo& t) { t.TextParam.szFontName[0] = u'A'; }},
        {"bold", [](TTextInfo& t) { t.TextParam.nBold = 1; }},
        {"stroke", [](TTextInfo& t) { t.TextParam.nStrokeSize = 2; }},
        {"place", [](TTextInfo& t) { t.rcPos.Right = 0.91f; }},
        {"angle", [](TTextInfo& t) { t.nAngle = 90; }},
    };
    for (const Change& c : changes) {
        TTextInfo t = base;
        c.change(t);
        EXPECT_NE(key, tx::TextPictureStore::Key(t, QString(), frame)) << c.what;
    }
    EXPECT_NE(key, tx::TextPictureStore::Key(base, QString(), QSize(1920, 1080))) << "frame size";
    // A record that leans on its style file is another picture for another file.
    TTextInfo leaning = base;
    leaning.bEdit = 0;
    EXPECT_NE(tx::TextPictureStore::Key(leaning, QStringLiteral("/a.json"), frame),
              tx::TextPictureStore::Key(leaning, QStringLiteral("/b.json"), frame));
}

TEST(TextPictureStore, APictureTakenIsANameOfItsOwnAndOutlivesTheStoresName) {
    QTemporaryDir dir;
    tx::TextPictureStore store(dir.filePath(QStringLiteral("store")));
    const QString first = writePicture(dir.filePath(QStringLiteral("first.png")), 30, qRgb(200, 10, 10));
    ASSERT_FALSE(first.isEmpty());
    const QByteArray key =
        tx::TextPictureStore::Key(sampleText(QStringLiteral("a")), QString(), QSize(640, 360));
    const QString second = dir.filePath(QStringLiteral("second.png"));
    EXPECT_FALSE(store.Take(key, second)) << "nothing kept yet";
    EXPECT_FALSE(QFileInfo::exists(second));
    store.Keep(key, first);
    EXPECT_EQ(store.Count(), 1);
    // The item that had the first picture lets it go (its text was edited): the store still has it.
    ASSERT_TRUE(QFile::remove(first));
    ASSERT_TRUE(store.Take(key, second));
    EXPECT_EQ(QImage(second).pixel(0, 0), qRgb(200, 10, 10));
    EXPECT_EQ(store.Taken(), 1);
    // Its store name emptied by hand: forgotten, and what was given stays.
    ASSERT_TRUE(QDir(store.Folder()).removeRecursively());
    EXPECT_FALSE(store.Take(key, dir.filePath(QStringLiteral("third.png"))));
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(QImage(second).pixel(0, 0), qRgb(200, 10, 10));
    // Kept again into a folder made anew.
    store.Keep(key, second);
    EXPECT_EQ(store.Count(), 1);
}

// The work folder holding the store went (the program is closing): a picture kept afterwards does
// not make it again, which would leave a folder no one removes.
TEST(TextPictureStore, AWorkFolderThatWentIsNotMadeAgain) {
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    tx::TextPictureStore store(work + QStringLiteral("/TextPictures"));
    const QString picture = writePicture(dir.filePath(QStringLiteral("p.png")), 30, qRgb(10, 200, 10));
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_TRUE(QDir(work).removeRecursively());
    store.Keep(tx::TextPictureStore::Key(sampleText(QStringLiteral("b")), QString(), QSize(640, 360)),
               picture);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(work));
}

TEST(TextPictureStore, PastItsBoundsThePicturesAskedForLeastRecentlyGo) {
    QTemporaryDir dir;
    // Room for three pictures by count.
    tx::TextPictureStore store(dir.filePath(QStringLiteral("store")), tx::TextPictureStore::kMaxBytes, 3);
    QList<QByteArray> keys;
    for (int i = 0; i < 3; ++i) {
        keys << tx::TextPictureStore::Key(sampleText(QString::number(i)), QString(), QSize(640, 360));
        store.Keep(keys.last(),
                   writePicture(dir.filePath(QStringLiteral("p%1.png").arg(i)), 30, qRgb(i, 0, 0)));
    }
    ASSERT_EQ(store.Count(), 3);
    ASSERT_TRUE(store.Take(keys[0], dir.filePath(QStringLiteral("again0.png")))) << "0 asked for: the newest";
    keys << tx::TextPictureStore::Key(sampleText(QStringLiteral("3")), QString(), QSize(640, 360));
    store.Keep(keys[3], writePicture(dir.filePath(QStringLiteral("p3.png")), 30, qRgb(3, 0, 0)));
    EXPECT_EQ(store.Count(), 3);
    EXPECT_FALSE(store.Take(keys[1], dir.filePath(QStringLiteral("again1.png")))) << "the least recent went";
    EXPECT_TRUE(store.Take(keys[0], dir.filePath(QStringLiteral("again0b.png"))));
    EXPECT_TRUE(store.Take(keys[3], dir.filePath(QStringLiteral("again3.png"))));
    EXPECT_EQ(QDir(store.Folder()).entryList(QDir::Files).size(), 3) << "its folder holds what it counts";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("p1.png")))) << "the item's own name stays";

    // By bytes: a store of about two pictures' size keeps the last two.
    const qint64 size = QFileInfo(dir.filePath(QStringLiteral("p0.png"))).size();
    tx::TextPictureStore small(dir.filePath(QStringLiteral("small")), 2 * size + size / 2);
    for (int i = 0; i < 3; ++i)
        small.Keep(keys[i], dir.filePath(QStringLiteral("p%1.png").arg(i)));
    EXPECT_EQ(small.Count(), 2);
    EXPECT_LE(small.Bytes(), 2 * size + size / 2);
    EXPECT_FALSE(small.Take(keys[0], dir.filePath(QStringLiteral("s0.png"))));
}

// The job's workers take a picture drawn before from the store instead of drawing it.
TEST(TextPictureStore, TheWorkerDrawsOnlyWhatTheStoreLacks) {
    EnsureTestApp();
    QTemporaryDir dir;
    auto store = std::make_shared<tx::TextPictureStore>(dir.filePath(QStringLiteral("store")));
    const TSubtitlePictureWorker::Sizes sizes{QSize(640, 360), QSize(1280, 720), dir.path(), store};
    SubtitlePicture a;
    a.drawn = sampleText(QStringLiteral("once"));
    TSubtitlePictureWorker::Draw(a, sizes);
    ASSERT_TRUE(QFileInfo::exists(a.small));
    ASSERT_TRUE(QFileInfo::exists(a.big));
    EXPECT_EQ(store->Kept(), 2);
    SubtitlePicture b;
    b.drawn = a.drawn;
    TSubtitlePictureWorker::Draw(b, sizes);
    EXPECT_EQ(store->Kept(), 2) << "nothing drawn again";
    EXPECT_EQ(store->Taken(), 2);
    EXPECT_NE(b.small, a.small) << "a name of its own";
    EXPECT_EQ(QImage(b.small), QImage(a.small));
    EXPECT_EQ(QImage(b.big), QImage(a.big));
    SubtitlePicture c;
    c.drawn = sampleText(QStringLiteral("twice"));
    c.withFull = false; // a subtitle: the player's picture only
    TSubtitlePictureWorker::Draw(c, sizes);
    EXPECT_EQ(store->Kept(), 3);
    EXPECT_TRUE(c.big.isEmpty());
}

} // namespace TextPictureStoreTest_cpp
