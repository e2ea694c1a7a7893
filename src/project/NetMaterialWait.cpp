/*
 * Turns a track type into an ordered list of catalogue kinds, then tries them one by one until a
 * tile matches the path. The first match ends the search, so the list's order decides which tile
 * is downloaded. An empty list starts no loader, and the result is then just whether the file
 * exists.
 */
#include "project/NetMaterialWait.h"

#include "project/ProjectModel.h"

namespace pj {

QList<int> NetMaterialKinds(int trackType, int materialType) {
    switch (trackType) {
    case 23:
        return {23};
    case kTypeTrans:
        return {kTypeTrans};
    case kTypeVideo:
        return {kTypeAnimation, 22, 21, kTypeText};
    case kTypeFilter:
        if (materialType == kTypeFilter)
            return {kTypeFilter};
        if (materialType == kTypeVideoEffect)
            return {kTypeVideoEffect};
        return {};
    case kTypeOverlay:
        return {kTypeOverlay};
    case kTypeMusic:
    case kTypeRecordAudio:
        return {kTypeMusic};
    case kTypeText:
        return {kTypeText};
    case kTypePictureInVideo:
    case kTypeAnimation:
        return {kTypeAnimation, 22, 21};
    default:
        return {};
    }
}

bool WaitForNetMaterial(const QString& path, int trackType, int materialType, NetMaterialCatalogue& catalogue,
                        const NetWaitEnv& env) {
    auto exists = [&] { return env.fileExists && env.fileExists(path); };
    auto cancelled = [&] { return env.cancelled && env.cancelled(); };
    auto sleep = [&](int ms) {
        if (env.sleep)
            env.sleep(ms);
    };
    // An empty path fails at once, and a file already on disk succeeds without touching the
    // catalogue.
    if (path.isEmpty() || exists())
        return !path.isEmpty();
    int tile = -1;
    for (const int kind : NetMaterialKinds(trackType, materialType)) {
        if (!catalogue.LoaderRunning(kind) && !catalogue.HasTiles(kind))
            catalogue.StartLoader(kind);
        int waited = 0;
        while (catalogue.LoaderRunning(kind)) {
            if (cancelled())
                return exists();
            sleep(kNetWaitPollMs);
            // A loader that ended during the sleep is left to the lookup after the loop, which
            // also serves a kind whose tiles were already there.
            if (!catalogue.LoaderRunning(kind))
                break;
            waited += kNetWaitPollMs;
            // The test is strict: 100 polls make 30000 and go on, the 101st makes 30300 and gives
            // up.
            if (waited > kNetWaitLimitMs)
                break;
            tile = catalogue.FindTile(kind, path);
            if (tile >= 0)
                break;
        }
        if (tile < 0)
            tile = catalogue.FindTile(kind, path);
        if (tile >= 0)
            break;
    }
    if (tile >= 0 && !cancelled() && !catalogue.IsDownloaded(tile)) {
        catalogue.StartDownload(tile);
        int waited = 0;
        while (!cancelled()) {
            sleep(kNetWaitPollMs);
            if (catalogue.IsDownloaded(tile))
                break;
            waited += kNetWaitPollMs;
            if (waited > kNetWaitLimitMs)
                break;
        }
    }
    // The file itself decides, so one that arrived despite a timeout or cancel still counts.
    return exists();
}

} // namespace pj
