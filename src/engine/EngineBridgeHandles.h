#pragma once
// The engine objects the preview bridge made for the timeline's items: a clip's scene and media,
// its background picture, a zoom item's zoom range, a text's captions. They live here, never in
// the items' records, so a record copied into an undo step, onto the clipboard or into a saved
// project cannot carry a handle of an engine object that was freed since.
//
// Items are known by their serial, which no other item ever takes: an entry of an item that was
// destroyed is never found again. GUI thread only, like the bridge that owns the table.
#include "videoengine/VideoEngine.h"

#include <QHash>
#include <QVector>
#include <cstdint>

class TImageVideo;

namespace eb {

struct ItemHandles {
    // The scene (or filter, overlay, music's audio media; a zoom item's zoom range).
    HSCENE hScene = nullptr;
    HMEDIA hMedia = nullptr;    // the picture or sound media inside the scene
    HMEDIA hMediaBK = nullptr;  // the background picture of a main-track clip
    QVector<HCAPTION> captions; // a text item's captions, by text index (null: none)
    // A clip's zoom items whose zoom ranges lie on its media, by serial: a zoom taken off the clip
    // since is still found here, so its range can be deleted.
    QVector<uint64_t> zooms;
    bool empty() const;
};

class EngineBridgeHandles {
public:
    HSCENE Scene(const TImageVideo* item) const;
    HMEDIA Media(const TImageVideo* item) const;
    HMEDIA MediaBK(const TImageVideo* item) const;
    // The caption of text nTextIndex; null when it has none.
    HCAPTION Caption(const TImageVideo* item, int nTextIndex) const;
    // Any of the item's texts has a caption.
    bool HasCaptions(const TImageVideo* item) const;

    void SetScene(const TImageVideo* item, HSCENE h);
    void SetMedia(const TImageVideo* item, HMEDIA h);
    void SetMediaBK(const TImageVideo* item, HMEDIA h);
    void SetCaption(const TImageVideo* item, int nTextIndex, HCAPTION h);
    // The item's captions, handed over and forgotten here (the caller deletes them).
    QVector<HCAPTION> TakeCaptions(const TImageVideo* item);
    // The item's scene, media, background and its zooms' list are forgotten (its captions stay).
    void DropScene(const TImageVideo* item);
    // The zoom items (by serial) whose ranges lie on the clip's media, and the range of one of
    // them by its serial (it may no longer exist as an item).
    QVector<uint64_t> ZoomsOf(const TImageVideo* clip) const;
    void SetZoomsOf(const TImageVideo* clip, QVector<uint64_t> zooms);
    HSCENE SceneBySerial(uint64_t serial) const;
    void DropBySerial(uint64_t serial);
    // Everything is forgotten: the engine objects went with their virtual video.
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }

private:
    const ItemHandles* find(const TImageVideo* item) const;
    ItemHandles* entry(const TImageVideo* item, bool create);
    void dropIfEmpty(const TImageVideo* item);

    QHash<uint64_t, ItemHandles> m_items; // by the item's serial
};

} // namespace eb
