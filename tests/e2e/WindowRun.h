#pragma once
// What both end-to-end runs share: colours and pictures of frames, the timeline as records, and
// the answering of the program's modal windows as a user answers them.
#include "export/ConvertFrm.h"
#include "export/ExportFrm.h"
#include "media/AddFileFailedFrm.h"
#include "shell/MainFrm.h"
#include "startpage/StartPage.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "widgets/MessageTipFrm.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

// ---------------------------------------------------------------- colours and pictures

inline bool near(QColor c, QColor want, int tolerance = 40) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}
inline bool white(QColor c) {
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}
inline std::string describe(QColor c) {
    return "rgb(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
           std::to_string(c.blue()) + ")";
}
// The pixel at fractions of a picture.
inline QColor pixelAt(const QImage& img, double fx, double fy) {
    return img.pixelColor(std::clamp(int(fx * img.width()), 0, img.width() - 1),
                          std::clamp(int(fy * img.height()), 0, img.height() - 1));
}
inline QImage fromBgra(const std::vector<uint8_t>& bgra, int w, int h) {
    if (bgra.empty())
        return {};
    return QImage(bgra.data(), w, h, w * 4, QImage::Format_ARGB32).copy();
}
// ---------------------------------------------------------------- what the timeline holds

struct ItemRecord {
    int rowType = 0, row = 0;
    QString path;
    int64_t start = 0, end = 0, cutStart = 0, cutEnd = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    float volume = 0;
    bool mute = false;
    // The rectangle as the project file keeps it: five decimals.
    bool operator==(const ItemRecord& o) const {
        auto same = [](float a, float b) { return std::abs(a - b) <= 1e-5f; };
        return rowType == o.rowType && row == o.row && path == o.path && start == o.start && end == o.end &&
               cutStart == o.cutStart && cutEnd == o.cutEnd && same(left, o.left) && same(top, o.top) &&
               same(right, o.right) && same(bottom, o.bottom) && same(volume, o.volume) && mute == o.mute;
    }
};
inline std::ostream& operator<<(std::ostream& os, const ItemRecord& r) {
    return os << "{row type " << r.rowType << "#" << r.row << " " << r.path.toStdString() << " " << r.start
              << "-" << r.end << " cut " << r.cutStart << "-" << r.cutEnd << " rect " << r.left << ","
              << r.top << "," << r.right << "," << r.bottom << " volume " << r.volume
              << (r.mute ? " muted" : "") << "}";
}

inline QList<ItemRecord> timelineRecords() {
    QList<ItemRecord> out;
    QHash<int, int> rowsOfType;
    for (PTimeLineItem row : *g_ListItem) {
        if (!row || !row->lstItem || row->lstItem->isEmpty())
            continue;
        const int index = rowsOfType[row->nType]++;
        for (TImageVideo* item : *row->lstItem) {
            ItemRecord r;
            r.rowType = row->nType;
            r.row = index;
            r.path = QFileInfo(item->strMaterialPath()).fileName();
            const TVideoItem& v = item->VideoItemInfo();
            r.start = v.nStartTimeLine;
            r.end = v.nEndTimeLine;
            r.cutStart = v.nStartCutTime;
            r.cutEnd = v.nEndCutTime;
            const SLIDE_RECT rc = item->rcMediaPos();
            r.left = rc.Left;
            r.top = rc.Top;
            r.right = rc.Right;
            r.bottom = rc.Bottom;
            r.volume = item->VideoEditInfo()->fVolume;
            r.mute = item->VideoEditInfo()->bMute;
            out << r;
        }
    }
    return out;
}

// ---------------------------------------------------------------- the modal windows

// Answers the program's modal windows as the user would, on a timer (modal windows run their
// own event loops). Buttons that open further modal windows are clicked from a queued call, so
// that the answering never waits inside itself.
class Answerer {
public:
    Answerer() {
        m_timer.setInterval(25);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    int startPages = 0;
    // What the user does on the start page; a new 16:9 project when not set.
    std::function<void(TStartPage*)> onStartPage;
    QStringList messages;    // texts of the message boxes, answered with their first button
    QStringList failedLists; // texts of the import failure windows
    QString saveAsPath;      // the file typed into the save dialog
    int saveDialogs = 0;
    // The export dialog: set up by the test's function, then its export button is clicked once;
    // the progress window is closed once finished and the dialog then closed.
    std::function<void(TfrmExport*)> exportSetup;
    bool exportClicked = false, exportDialogClosed = false;
    QStringList exportDialogMessages;
    bool sawProgress = false;
    int convertResult = -99;
    QString convertPath;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* page = qobject_cast<TStartPage*>(modal)) {
            ++startPages;
            if (onStartPage)
                onStartPage(page);
            else
                page->ChooseNewProject(0);
        } else if (auto* box = qobject_cast<TfrmMessageTip*>(modal)) {
            messages << box->lblInfo->text();
            box->btnYesClick();
        } else if (auto* failed = qobject_cast<TfrmAddFileFailed*>(modal)) {
            failedLists << failed->ListText();
            failed->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (dialog != m_answeredDialog) {
                m_answeredDialog = dialog;
                ++saveDialogs;
                m_steadyTicks = 0;
            }
            // The name is typed into the name field, as a user types it, until the dialog shows it
            // for a few ticks in a row; accepted only then. (selectFile leaves a field that has the
            // focus alone, and a busy machine may give it the focus before the first tick.)
            const QString wanted = QDir::cleanPath(saveAsPath);
            const QString shown = QDir::cleanPath(dialog->selectedFiles().value(0));
            if (shown != wanted) {
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(saveAsPath);
                else
                    dialog->selectFile(saveAsPath);
                m_steadyTicks = 0;
            } else if (++m_steadyTicks >= 3) {
                QMetaObject::invokeMethod(dialog, "accept"); // at once: the name stands as checked
            }
        } else if (auto* convert = qobject_cast<TfrmConvert*>(modal)) {
            sawProgress = true;
            if (convert->finished()) {
                convertResult = convert->exportResult();
                convertPath = convert->savePath();
                QMetaObject::invokeMethod(
                    convert, [convert] { convert->btnFrmCloseClick(); }, Qt::QueuedConnection);
            }
        } else if (auto* exp = qobject_cast<TfrmExport*>(modal)) {
            if (!exportClicked && exportSetup) {
                exportClicked = true;
                exportSetup(exp);
                QMetaObject::invokeMethod(exp->btnExport, &QPushButton::click, Qt::QueuedConnection);
            } else if (exportClicked && convertResult != -99 && !exportDialogClosed) {
                exportDialogClosed = true;
                QMetaObject::invokeMethod(exp->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
            } else if (exportClicked && convertResult == -99 && !exp->lastMessage().isEmpty() &&
                       !exportDialogClosed) {
                // The dialog refused the export and told the user why.
                exportDialogMessages << exp->lastMessage();
                exportDialogClosed = true;
                QMetaObject::invokeMethod(exp->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
            }
        }
    }
    QTimer m_timer;
    QPointer<QFileDialog> m_answeredDialog;
    int m_steadyTicks = 0; // timer ticks the save dialog has shown the wanted name
};

// The run's projects and exports folders under its media folder (the exports one ends in '/').
// A picture of the whole screen at a named moment, for the walk-through scripts: only when
// VANTELO_SHOTS_DIR names a folder (scripts/edited-project-shots.sh sets it). The files are
// numbered in the order taken: 01-start-page.png, 02-imported.png, ...
inline void stepShot(const char* name) {
    static int taken = 0;
    const QString folder = qEnvironmentVariable("VANTELO_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    const QString file =
        QStringLiteral("%1-%2.png").arg(++taken, 2, 10, QLatin1Char('0')).arg(QLatin1String(name));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir(folder).filePath(file));
}

inline void makeRunFolders(const std::string& root, QString& projects, QString& exports) {
    projects = QString::fromStdString(root) + "/Projects";
    QDir().mkpath(projects);
    exports = QString::fromStdString(root) + "/Exports/";
    QDir().mkpath(exports);
}

// Ends the program as the user's exit does, when the editor is still up, and frees its window.
inline void closeMainWindow(TfrmMain*& w) {
    if (!w)
        return;
    if (w->isEditing())
        w->popFile_ExitAppClick(nullptr);
    delete w;
    w = nullptr;
}

} // namespace e2e
