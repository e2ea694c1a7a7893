#pragma once
// Keeps the program to one running instance per user.
//
// The first instance holds a lock file beside a per-user local socket named after the product
// title, and listens on that socket. A start that cannot take the lock connects, hands over the
// block below (its path argument when that names an existing file) and ends; the first instance
// copies the block into its own view, queues the path and posts WM_OPENPROJECT to its main window,
// whose handler takes every queued path (TakeHandedOverPaths): several starts at the same moment
// each hand over a path before the window reads one, and none is lost. Only the lock's holder removes a
// socket file, so starts at the same moment never take a live socket from each other; the lock of a crashed
// instance is stale (its process is gone) and is taken over together with its socket.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QObject;

// The block handed over: the main window handle, then a zero-terminated UTF-16 path of at
// most 1023 characters. 2052 bytes, the historic layout.
struct TInstanceShareData {
    uint32_t hMainWnd;
    char16_t szPath[1024];
};
static_assert(sizeof(TInstanceShareData) == 2052, "the block keeps its historic size");

constexpr int kInstancePathMaxChars = 1023;
// In hMainWnd of a block: the path did not fit its area (a deep folder). The block is followed by
// the path's length in bytes (4 bytes, little endian) and the path in UTF-8. An instance that does
// not know the tag reads an empty path and only comes to the front.
constexpr uint32_t kInstanceLongPathTag = 0x474E4F4Cu;
// The longest such path taken (the system's own limit is 4096 bytes).
constexpr uint32_t kInstanceLongPathMaxBytes = 65536;
// In hMainWnd of a block: the path is a file that an "/addfile" run put into the media list
// (a second start's block holds 0 there).
constexpr uint32_t kInstanceMediaAddedTag = 0x41444446u;
// In hMainWnd of a block: the path is a file that an "/addfile" run refused (the editor lists it
// with its reason, as its own import does).
constexpr uint32_t kInstanceMediaRefusedTag = 0x52444446u;

// Copies path into the block's path area; false (and an empty path area) when it does not fit.
bool StoreInstancePath(TInstanceShareData& data, const QString& path);
QString InstancePath(const TInstanceShareData& data);

// The socket name for a product title: per user, in the runtime folder when there is one.
QString InstanceServerName(const QString& productTitle);

// Opens the instance channel under serverName: takes the instance lock and becomes the first
// instance, or, when another process holds the lock, connects to it (waiting a little for it to
// listen). True when another instance runs, also when it holds the lock but never answers.
bool OpenInstanceMapping(const QString& serverName);

// The main block's check: with another instance running, hands over argument when it names an
// existing file (otherwise only wakes that instance) and returns true. A path longer than the
// block's area follows the block (kInstanceLongPathTag).
bool SingleInstanceCheck(const QString& argument, const QString& serverName);

// The "/addfile" run's word to a running editor: path is now in the media list file. False when
// no instance listens on serverName or it did not answer. Never becomes the first instance.
bool NotifyInstanceMediaAdded(const QString& serverName, const QString& path);
// What the first instance does with such a word (the editor merges the file into its list, so
// that its next write of the list keeps the entry). Runs on the thread that owns the channel.
void SetInstanceMediaAddedHandler(std::function<void(const QString& path)> handler);
// The run's word that it refused path (the file may be gone or not be a regular file), and what
// the first instance does with it.
bool NotifyInstanceMediaRefused(const QString& serverName, const QString& path);
void SetInstanceMediaRefusedHandler(std::function<void(const QString& path)> handler);

// Stores the main window that receives WM_OPENPROJECT (offset 0 of the block) and how to bring it
// to the front when a second start wakes it (core knows no widgets: the program passes that in).
void SetInstanceMainWindow(QObject* mainWindow, std::function<void()> raise = {});

// The first instance's view of the block (the newest path handed over), or nullptr when no
// channel is held.
TInstanceShareData* InstanceView();

// The paths handed over since the last call, oldest first; the queue and the view's path are
// empty afterwards. Runs on the thread that owns the channel.
QStringList TakeHandedOverPaths();

// Stops listening, gives the instance lock back and forgets the view; harmless when nothing is
// held.
void SingleInstanceRelease();
