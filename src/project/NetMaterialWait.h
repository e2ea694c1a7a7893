#pragma once
// Waiting for an online material that a project uses but that is not on disk yet: the
// loader starts the catalogue of the material's kind, looks the file up among its tiles,
// starts the tile's download and waits for it, polling every 300 ms for at most 30 s per
// catalogue kind and again 30 s for the download. Runs on the loader thread.
#include <QList>
#include <QString>
#include <functional>

namespace pj {

inline constexpr int kNetWaitPollMs = 300;
inline constexpr int kNetWaitLimitMs = 30000;

// The catalogue kinds to look in for a track type (and item kind), in order.
QList<int> NetMaterialKinds(int trackType, int materialType);

// What the loader needs of the online catalogue. Every call must be safe from the loader
// thread (the implementation hands GUI work to the GUI thread itself).
class NetMaterialCatalogue {
public:
    virtual ~NetMaterialCatalogue() = default;
    virtual bool LoaderRunning(int kind) = 0;
    virtual bool HasTiles(int kind) = 0;
    virtual void StartLoader(int kind) = 0;
    // A tile handle (>= 0) whose material file is path, or -1.
    virtual int FindTile(int kind, const QString& path) = 0;
    virtual bool IsDownloaded(int tile) = 0;
    virtual void StartDownload(int tile) = 0;
};

struct NetWaitEnv {
    std::function<bool(const QString&)> fileExists;
    std::function<bool()> cancelled;
    std::function<void(int ms)> sleep;
};

// WaitForNetMaterial. Returns true when the file exists at the end.
bool WaitForNetMaterial(const QString& path, int trackType, int materialType, NetMaterialCatalogue& catalogue,
                        const NetWaitEnv& env);

} // namespace pj
