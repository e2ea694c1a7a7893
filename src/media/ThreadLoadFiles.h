#pragma once
// The import worker. One import at a time: TfrmLoadFile shows its progress and receives its
// completion message (WM_FINISHLOADFILES: wParam 1 when files were handled, 0 when there were
// none; lParam 1 when the user asked for the conversion tool).
//
// Threads: the worker owns value copies of everything it reads: the paths, the filter, and the
// lower-cased paths already in the media list (handed over at creation, kept up to date with
// the files this import adds). It scans folders, rotates JPEG pictures, probes and builds the
// tile pictures; every change to windows and lists runs on the GUI thread through the sink,
// called synchronously (blocking queued).
#include "core/UIStructAndFunction.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <atomic>

constexpr uint32_t WM_FINISHLOADFILES = 0x0400 + 590;

// What the import asks of the GUI thread. Every call arrives on the GUI thread.
class TLoadFilesSink {
public:
    virtual ~TLoadFilesSink() = default;
    virtual void ReportProgress(int nPercent, const QString& strFile) = 0;
    // A file already in the list: select its tile and add it to the multi-selection.
    virtual void SelectExistingTile(const QString& strPath) = 0;
    // A new file: its tile goes to the front of the list, selected.
    virtual void AddFileTile(const TAddVideoInfo& info, const QImage& picture) = 0;
    // The end: layout, counts, preview of the last tile (bPlay), the failure list (with the
    // reasons known, by path); saves the list. Returns whether the user asked for the
    // conversion tool.
    virtual bool FinishImport(const QStringList& failedFiles, const QHash<QString, QString>& reasons,
                              const QString& lastPath, bool bPlay) = 0;
};

class TThreadLoadFiles : public QThread {
    Q_OBJECT
public:
    // sinkObject lives on the GUI thread; sink is called in its thread. finishReceiver gets
    // WM_FINISHLOADFILES.
    TThreadLoadFiles(bool bFolder, const QString& strFolderPath, bool bPlay, QObject* sinkObject,
                     TLoadFilesSink* sink, QObject* finishReceiver);
    void SetArrFiles(const QStringList& arrFile);
    // The paths already listed (any case).
    void SetListedFiles(const QStringList& listed);
    void SetFilterExtensions(const QStringList& extensions);
    // Where rotated copies and thumbnails go (the configuration folder).
    void SetConfigDir(const QString& dir);

    // After the run: the files that could not be imported, in the order met.
    QStringList FailedFiles() const { return FarrFailedFile; }
    // Why a failed file was refused, when the import knows more than "cannot be used".
    QHash<QString, QString> FailureReasons() const { return m_failReasons; }

    // The window's Cancel, on the GUI thread. The worker stops before the next file. When it is
    // waiting inside a file (a read that does not come back, say on a network folder) the import
    // ends now instead: the tiles added so far are laid out and saved, the worker is let go, calls
    // the sink no more, sends no completion and deletes itself once its read returns. True when
    // the worker was let go (the caller forgets it); false when it will end on its own.
    bool Cancel();

protected:
    void run() override;

private:
    bool importOne(const QString& path);
    void refuseSpecialFiles();
    class InFile;
    void deleteOnce();
    std::atomic<bool> m_inFile{false}; // the worker is opening or reading a file
    bool m_abandoned = false;          // GUI thread only: Cancel let the worker go
    bool m_deleteQueued = false;       // GUI thread only
    QStringList FarrFile;
    QStringList FarrFailedFile;
    QHash<QString, QString> m_failReasons;
    bool FbFolder;
    QString FstrFolderPath;
    bool FbPlay;
    bool FbOpenConvert = false;
    QString FstrLastAdd; // the path of the tile added or found last
    QSet<QString> m_listed;
    QStringList m_filter;
    QString m_configDir;
    QObject* m_sinkObject;
    TLoadFilesSink* m_sink;
    QObject* m_finishReceiver;
};
