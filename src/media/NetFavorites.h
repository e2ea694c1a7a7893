#pragma once
// The user's favourite online materials: one small JSON file per kind in "<config folder>/
// Favorites/", {"MaterialList":[{"nType","strID","strName","strAudioType","strCategory"}, ...],
// "AppVersion": "..."}, written on one line in 7-bit ASCII. A favourite is matched to a tile by
// kind, category, id and audio type (the name may have changed on the server).
//
// Threads: GUI thread (the files are small; they are read once per kind and written when the
// list changes).
#include "core/UIStructAndFunction.h"

#include <QList>
#include <QString>

struct TFavoriteEntry {
    int nType = 0;
    QString strID;
    QString strName;
    QString strAudioType;
    QString strCategory;
};

// The file name of a kind's favourites ("FavoritesFilter.js", ...; kind 4 by audio type);
// empty for a kind that has none.
QString FavoritesFileName(int kind, const QString& audioType = QString());

// Writes the favourites file (the folder is made when missing; an older file is replaced).
// False when it could not be written.
bool SaveFavorites(const QString& file, const QList<TMaterialNetInfo>& favorites, const QString& appVersion);
// The entries of a favourites file in file order, up to the first empty element; empty when the
// file is missing or does not parse. A key an entry lacks is left empty (0 for "nType").
QList<TFavoriteEntry> ReadFavorites(const QString& file);
// The index of the first tile an entry names, or -1.
int MatchFavorite(const TFavoriteEntry& entry, const QList<TMaterialNetInfo>& tiles);
// Reads a favourites file against a kind's tiles: the indexes of the tiles it names, in file
// order (an entry given twice names its tile twice); the entries that name no tile go to
// unmatched, in file order, so that the caller can keep those it cannot judge.
QList<int> LoadFavorites(const QString& file, const QList<TMaterialNetInfo>& tiles,
                         QList<TFavoriteEntry>* unmatched = nullptr);
// The record a favourites entry is written back from.
TMaterialNetInfo FavoriteEntryInfo(const TFavoriteEntry& entry);
