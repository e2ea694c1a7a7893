// The media library as a user meets it in the main window: every message in the program's own
// box, the import window's texts in the chosen language, the type counts, and pictures too large
// to use refused at import with their reason.
#include "core/FoundationGlobals.h"
#include "media/AddFileFailedFrm.h"
#include "media/LoadFileFrm.h"
#include "media/LocalMediaList.h"
#include "media/TileRules.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/StartWindowAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"
#include "support/TestMedia.h"
#include "widgets/FormSupport.h"
#include "widgets/HintWnd.h"
#include "widgets/MessageTipFrm.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace MediaLibraryWindowTest_cpp {

namespace {

// Answers every window the library opens while a case runs and notes what each one showed.
class LibraryAnswerer {
public:
    LibraryAnswerer() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    QStringList messages;                    // the texts of the program's message boxes
    int plainBoxes = 0;                      // message boxes of the platform's own look
    QStringList failedLists;                 // the texts of the import failure windows
    QStringList importTitles, importButtons; // the import window's title and button, as shown

private:
    void answer() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (auto* plain = qobject_cast<QMessageBox*>(top)) {
                ++plainBoxes;
                plain->done(0);
            } else if (auto* box = qobject_cast<TfrmMessageTip*>(top); box && box != m_answered) {
                m_answered = box;
                messages << box->lblInfo->text();
                QMetaObject::invokeMethod(
                    box, [box] { box->btnYesClick(); }, Qt::QueuedConnection);
            } else if (auto* failed = qobject_cast<TfrmAddFileFailed*>(top)) {
                failedLists << failed->ListText();
                failed->accept();
            } else if (auto* load = qobject_cast<TfrmLoadFile*>(top)) {
                if (auto* title = load->findChild<QLabel*>(QStringLiteral("lblTitle")))
                    importTitles << title->text();
                if (auto* cancel = load->findChild<QPushButton*>(QStringLiteral("btnCancel")))
                    importButtons << cancel->text();
            }
        }
    }
    QTimer m_timer;
    QPointer<TfrmMessageTip> m_answered;
};

// Files dragged from a file manager and dropped on the media list.
void dropOnList(TfrmMain* w, const QStringList& paths) {
    QWidget* target = w->sbVideoList->viewport();
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    mime.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->window(), &drop);
}

QString labelText(TfrmMain* w, const char* name) {
    auto* label = w->sbVideoList->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

class MediaLibraryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        g_strLangFile.clear();
        w = new TfrmMain(QStringList());
        w->FormShow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
        ASSERT_NE(w->sbVideoList, nullptr);
        w->sbVideoList->WaitForLoad();
        ASSERT_TRUE(w->sbVideoList->tiles().isEmpty());
    }
    void TearDown() override {
        if (w) {
            w->popFile_ExitAppClick(w->popFile_ExitApp);
            delete w;
        }
    }
    QString picture(const QString& name, QColor colour = Qt::darkGreen) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = media.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Imports by a drop and waits for the import window to have gone.
    void importByDrop(const QStringList& paths, int tilesAfter) {
        dropOnList(w, paths);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return w->sbVideoList->tiles().size() == tilesAfter &&
                       !w->sbVideoList->LoadFileForm()->isVisible();
            },
            15000))
            << "tiles: " << w->sbVideoList->tiles().size();
    }

    IsolatedUserFolders folders;
    std::unique_ptr<StartWindowAnswerer> start = std::make_unique<StartWindowAnswerer>(true);
    LibraryAnswerer answers;
    QTemporaryDir media;
    TfrmMain* w = nullptr;
};

} // namespace

// A named pipe chosen with File > Import files (Ctrl+I), links to /dev/zero and /dev/urandom and a socket
// dropped on the list, and a pipe in an imported folder: none is opened (a probe would wait on it for ever),
// each is in the failure list with its reason, and the pictures beside them are imported.
TEST_F(MediaLibraryWindow, PipesDevicesAndSocketsAreRefusedWithTheirReasonOnEveryWayIn) {
    const QString fifo = media.filePath("stream.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Should the import open the pipe after all, a writer comes and goes so that the case ends.
    QTimer release;
    bool released = false;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&] {
        for (const QString& pipe : {fifo, media.filePath("folder/piped.mp4")}) {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                released = true;
                ::close(fd);
            }
        }
        release.start(1000);
    });
    release.start(30000); // a hang guard, not a speed goal

    // The import command, its open dialog answered with the pipe.
    QPointer<QFileDialog> answered;
    bool opened = false;
    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog != answered) {
            answered = dialog;
            opened = true;
            vetest::answerFileDialog(dialog, fifo);
        }
    });
    dialogs.start(20);
    w->OnMenuCommand(menus::Command::ImportFiles); // File > Import files (Ctrl+I)
    dialogs.stop();
    ASSERT_TRUE(opened) << "the command opened the import dialog";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.failedLists.isEmpty(); }, 60000));
    const QString reason = FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strNotRegularFile"));
    ASSERT_NE(reason, QStringLiteral("???"));
    EXPECT_TRUE(answers.failedLists.last().contains(fifo + " (" + reason + ")"))
        << answers.failedLists.last().toStdString();
    EXPECT_FALSE(released) << "the import opened the pipe";
    EXPECT_TRUE(w->sbVideoList->tiles().isEmpty());

    // Dropped: links to devices, a socket, beside a picture.
    const QString zero = media.filePath("zero.mp4"), noise = media.filePath("noise.png");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/urandom"), noise));
    const QString socketPath = media.filePath("s.mp4");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const QString still = picture("still.png");
    importByDrop({zero, noise, socketPath, still}, 1);
    ::close(sock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.failedLists.size() == 2; }, 10000));
    for (const QString& path : {zero, noise, socketPath})
        EXPECT_TRUE(answers.failedLists.last().contains(path + " (" + reason + ")"))
            << answers.failedLists.last().toStdString();
    EXPECT_FALSE(answers.failedLists.last().contains(still));

    // A folder holding a pipe.
    ASSERT_TRUE(QDir(media.path()).mkpath("folder"));
    const QString piped = media.filePath("folder/piped.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped).constData(), 0600), 0);
    picture("folder/other.png", Qt::darkRed);
    w->sbVideoList->ImportFolder(media.filePath("folder"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.failedLists.size() == 3; }, 10000));
    EXPECT_TRUE(answers.failedLists.last().contains(piped + " (" + reason + ")"))
        << answers.failedLists.last().toStdString();
    EXPECT_EQ(w->sbVideoList->tiles().size(), 2);
    EXPECT_FALSE(released) << "the import opened a pipe";
}

// Every file the import refuses says why in the failure list, in the language in use: an empty
// file, an MP4 cut off by its first 4 KiB (made by ffmpeg), a text file named .mp4, a subtitle
// file without a cue, a file of another kind, one without an extension and one that must be
// converted first. The picture beside them is imported.
TEST_F(MediaLibraryWindow, EveryRefusedFileSaysWhyInTheUsersLanguage) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    struct Case {
        const char* name;
        QByteArray bytes; // what the file holds
        const char* key;
        QString arg;
    };
    QFile clip(QString::fromStdString(m.truncated));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray cut = clip.readAll();
    ASSERT_EQ(cut.size(), 4096);
    QFile whole(QString::fromStdString(m.clip));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QList<Case> cases = {
        {"empty.mp4", QByteArray(), "strFileEmpty", {}},
        {"cut.mp4", cut, "strNotMedia", {}},
        {"notes.mp4", "Shopping list\nmilk\nbread\n", "strNotMedia", {}},
        {"nocue.srt", "just a line of text\n", "strNoSubtitleCue", {}},
        {"readme.txt", "hello\n", "strUnsupportedType", QStringLiteral("txt")},
        {"README", "hello\n", "strNoExtension", {}},
        {"saved.qlv", whole.readAll(), "strNeedsConversion", {}},
    };
    auto importAll = [&](const QString& folder, int tilesAfter) {
        QDir().mkpath(media.filePath(folder));
        QStringList paths;
        for (const Case& c : cases) {
            const QString path = media.filePath(folder + "/" + c.name);
            writeTextFile(path, c.bytes);
            paths << path;
        }
        paths << picture(folder + "/fine.png");
        // The cut clip through File > Import files (Ctrl+I), the rest dropped on the list.
        QPointer<QFileDialog> answered;
        bool opened = false;
        QTimer dialogs;
        QObject::connect(&dialogs, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog != answered) {
                answered = dialog;
                opened = true;
                vetest::answerFileDialog(dialog, paths.at(1));
            }
        });
        dialogs.start(20);
        const int listsBefore = int(answers.failedLists.size());
        w->OnMenuCommand(menus::Command::ImportFiles);
        dialogs.stop();
        ASSERT_TRUE(opened) << "the command opened the import dialog";
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.failedLists.size() == listsBefore + 1; }, 30000));
        EXPECT_TRUE(answers.failedLists.last().contains(
            paths.at(1) + " (" + FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strNotMedia")) +
            ")"))
            << answers.failedLists.last().toStdString();
        paths.removeAt(1);
        importByDrop(paths, tilesAfter);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.failedLists.size() == listsBefore + 2; }, 10000));
    };

    // Each line of the dropped files' list names the file and, in brackets, its reason.
    auto check = [&](const QString& folder) {
        SCOPED_TRACE(folder.toStdString());
        const QString list = answers.failedLists.last();
        for (const Case& c : cases) {
            if (QLatin1String(c.name) == QLatin1String("cut.mp4"))
                continue; // imported by the command
            QString reason = FormText(QStringLiteral("frmAddFileFailed"), QLatin1String(c.key));
            EXPECT_NE(reason, QStringLiteral("???")) << c.key;
            if (!c.arg.isEmpty())
                reason = reason.arg(c.arg);
            const QString line = media.filePath(folder + "/" + c.name) + " (" + reason + ")";
            EXPECT_TRUE(list.contains(line)) << line.toStdString() << "\n" << list.toStdString();
        }
        EXPECT_FALSE(list.contains(QStringLiteral("fine.png")));
        for (const QString& l : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            EXPECT_TRUE(l.endsWith(QLatin1Char(')'))) << "a line without its reason: " << l.toStdString();
        return list;
    };
    importAll(QStringLiteral("zh"), 1);
    EXPECT_TRUE(check(QStringLiteral("zh")).contains(QStringLiteral("文件是空的")));
    w->SetLanguage(QStringLiteral("English"));
    importAll(QStringLiteral("en"), 2);
    EXPECT_TRUE(check(QStringLiteral("en")).contains(QStringLiteral("the file is empty")));
}

// A writer killed while it took the media list's lock leaves an empty lock file: the list is
// written at once all the same, by the window and by an "/addfile" run alike.
TEST_F(MediaLibraryWindow, AnEmptyLockLeftByAKilledWriterDoesNotHoldTheListUp) {
    const QString list = w->sbVideoList->ListFile();
    QFile left(list + ".lock");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    const QString still = picture("still.png");
    importByDrop({still}, 1);
    QFile saved(list);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains(QFileInfo(still).fileName().toUtf8()));
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join('\n').toStdString();
}

// A tile whose file went away tells so in the program's message box, whether the file is found
// missing when the tile is pressed (the list) or when its preview opens (the player).
TEST_F(MediaLibraryWindow, MissingFilesAreToldInTheProgramsOwnBox) {
    const QString first = picture("a.png");
    const QString second = picture("b.png", Qt::darkBlue);
    importByDrop({first, second}, 2);
    QWidget* vp = w->sbVideoList->viewport();
    TImageEx* tileB = w->sbVideoList->FindMaterialTileByPath(second);
    ASSERT_NE(tileB, nullptr);
    ASSERT_NE(w->sbVideoList->SelectMeterial(), tileB) << "the import previews the first file";
    const QString notThere = FormText(QStringLiteral("frmMain"), QStringLiteral("strFileNotExists"));
    ASSERT_NE(notThere, QStringLiteral("???"));

    // Pressed while the file is there, gone by the release: the preview finds it missing.
    md::ResetTilePressDebounce();
    const QPoint at = w->sbVideoList->TileViewportRect(tileB).center();
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QFile::remove(second));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.messages.isEmpty() || answers.plainBoxes > 0; }, 5000));
    EXPECT_EQ(answers.messages, QStringList{notThere});

    // Pressed again: the list itself finds the file missing.
    md::ResetTilePressDebounce();
    QTest::mouseClick(vp, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.messages.size() + answers.plainBoxes >= 2; }, 5000));
    EXPECT_EQ(answers.messages, (QStringList{notThere, notThere}));
    EXPECT_EQ(answers.plainBoxes, 0) << "no message in the platform's plain box";
}

// The import window reads its title and button in the language in use, at every import;
// subtitles are not counted as videos; pictures beyond the limits never become tiles and the
// failure list says why.
TEST_F(MediaLibraryWindow, ImportWindowTextsCountsAndOversizedPictures) {
    const QString still = picture("still.png");
    const QString srt = media.filePath("talk.srt");
    writeTextFile(srt, "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n");
    // Header-only pictures: the decoders of FFmpeg refuse 20000 × 20000 themselves, 12000 × 12000
    // (432 MB) they would take; 16385 a side is one past the side limit.
    const QString huge = media.filePath("huge.png");
    const QString large = media.filePath("large.png");
    const QString wide = media.filePath("wide.png");
    ASSERT_TRUE(vetest::makeHeaderOnlyPng(huge.toStdString(), 20000, 20000));
    ASSERT_EQ(QFileInfo(huge).size(), 69);
    ASSERT_TRUE(vetest::makeHeaderOnlyPng(large.toStdString(), 12000, 12000));
    ASSERT_TRUE(vetest::makeHeaderOnlyPng(wide.toStdString(), 16385, 16));

    importByDrop({still, srt, huge, large, wide}, 2);
    ASSERT_FALSE(answers.importTitles.isEmpty()) << "the import window was seen";
    const QString zhTitle = FormText(QStringLiteral("frmLoadFile"), QStringLiteral("lblTitle"));
    const QString zhCancel = FormText(QStringLiteral("frmLoadFile"), QStringLiteral("btnCancel"));
    EXPECT_NE(zhTitle, QStringLiteral("???"));
    EXPECT_EQ(answers.importTitles.last(), zhTitle);
    EXPECT_EQ(answers.importButtons.last(), zhCancel);

    // One picture and one subtitle: no video.
    EXPECT_EQ(labelText(w, "lblVideoType_All"),
              FormText(QStringLiteral("frmMain"), QStringLiteral("cmbVideoType0")) + "(2)");
    EXPECT_EQ(labelText(w, "lblVideoType_Video"),
              FormText(QStringLiteral("frmMain"), QStringLiteral("cmbVideoType1")) + "(0)");
    EXPECT_EQ(labelText(w, "lblVideoType_Image"),
              FormText(QStringLiteral("frmMain"), QStringLiteral("cmbVideoType3")) + "(1)");
    // The video filter shows what its label counts.
    w->sbVideoList->FilterMaterialTiles(1);
    int shown = 0;
    for (const TImageEx* t : w->sbVideoList->tiles())
        shown += t->visible ? 1 : 0;
    EXPECT_EQ(shown, 0);
    w->sbVideoList->FilterMaterialTiles(0);

    ASSERT_EQ(answers.failedLists.size(), 1);
    const QString list = answers.failedLists.first();
    for (const QString& path : {huge, large, wide})
        EXPECT_TRUE(list.contains(path)) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("20000 × 20000"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("图片太大"))) << list.toStdString();
    EXPECT_FALSE(list.contains(still));

    // After a change of language the next import speaks it.
    w->SetLanguage(QStringLiteral("English"));
    answers.importTitles.clear();
    answers.importButtons.clear();
    importByDrop({picture("other.png", Qt::darkRed)}, 3);
    ASSERT_FALSE(answers.importTitles.isEmpty());
    EXPECT_EQ(answers.importTitles.last(), QStringLiteral("Importing files"));
    EXPECT_EQ(answers.importButtons.last(), QStringLiteral("Cancel"));
    EXPECT_EQ(labelText(w, "lblVideoType_Video"), QStringLiteral("Video(0)"));
}

// A tile shows its clip in the shape a player shows it: a file of wide pixels (stored 4:3, shown
// 16:9) is not squeezed, a phone clip turned by its display matrix stands upright, and a clip
// of square pixels keeps its own shape.
TEST_F(MediaLibraryWindow, TilesShowClipsInTheirShownShape) {
    const struct {
        const char* name;
        bool (*make)(const std::string&);
        double shownAspect; // width / height as a player shows it
    } cases[] = {
        {"wide_pixels.mp4", vetest::makeAnamorphicClip, 16.0 / 9.0},
        {"turned.mp4", vetest::makeRotatedClip, 90.0 / 160.0},
        {"square.mp4", vetest::makePatternClip, 160.0 / 120.0},
    };
    QStringList paths;
    for (const auto& c : cases) {
        paths << media.filePath(QLatin1String(c.name));
        ASSERT_TRUE(c.make(paths.last().toStdString())) << c.name;
    }
    importByDrop(paths, 3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TImageEx* tile = w->sbVideoList->FindMaterialTileByPath(paths[int(i)]);
        ASSERT_NE(tile, nullptr) << cases[i].name;
        const QImage& picture = tile->FPicDisplay;
        ASSERT_FALSE(picture.isNull()) << cases[i].name;
        EXPECT_NEAR(double(picture.width()) / picture.height(), cases[i].shownAspect, 0.03)
            << cases[i].name << ": " << picture.width() << " x " << picture.height();
    }
}

// The pointer resting on a media tile shows the tile's hint in the program's hint window (as
// installed at start); over the tile's add button it says where that button puts the clip, and
// beside the tiles none shows.
TEST_F(MediaLibraryWindow, ATileShowsItsHintInTheHintWindow) {
    InstallHintWindow();
    TwdHintWnd* hint = CurrentHintWindow();
    ASSERT_NE(hint, nullptr);
    const QString path = media.filePath(QStringLiteral("holiday.mp4"));
    ASSERT_TRUE(vetest::makePatternClip(path.toStdString()));
    importByDrop({path}, 1);
    TImageEx* tile = w->sbVideoList->FindMaterialTileByPath(path);
    ASSERT_NE(tile, nullptr);
    QWidget* viewport = w->sbVideoList->viewport();
    const QRect r = w->sbVideoList->TileViewportRect(tile);
    auto rest = [&](QPoint at) {
        hint->hide();
        QTest::mouseMove(viewport, at);
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        return hint->isVisible() ? hint->text() : QString();
    };
    const QString onTile = rest(QPoint(r.left() + 3, r.top() + 3));
    EXPECT_FALSE(onTile.isEmpty());
    EXPECT_EQ(onTile, QString(tile->Hint()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(onTile.contains(QStringLiteral("holiday"))) << onTile.toStdString();
    if (!tile->FrcAdd.isEmpty())
        EXPECT_EQ(rest(tile->FrcAdd.translated(r.topLeft()).center()),
                  FormText(QStringLiteral("frmMain"), QStringLiteral("btnAddToMainTrackHint")));
    EXPECT_TRUE(rest(QPoint(viewport->width() - 2, viewport->height() - 2)).isEmpty());
}

} // namespace MediaLibraryWindowTest_cpp
